// A static text control of the dialog. Its owner colours and, for most labels,
// paints it (CZorvikUpdaterDlg::OnCtlColor); the text stays in the QLabel, so
// assistive technology reads it as usual.
#pragma once

#include <QLabel>

class CZorvikUpdaterDlg;

class StaticText : public QLabel {
    Q_OBJECT
public:
    StaticText(const QString& text, CZorvikUpdaterDlg* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CZorvikUpdaterDlg* owner_;
};
