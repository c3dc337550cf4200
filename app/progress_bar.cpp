/*
 * Draws each new percent at once but passes it to screen readers at a limited pace. setPercent
 * stores the drawn value and asks the pace object what to do: announce now, wait on the
 * single-shot timer, or stay silent. When the timer fires, the latest held value is released and
 * announced. The accessible interface reads the announced value, not the drawn one, so what a
 * reader queries agrees with the events it received.
 */
#include "app/progress_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyleOptionProgressBar>

AnnouncePace::Step AnnouncePace::show(int value, Clock::time_point now) {
    shown_ = value;
    // Back at the value already announced, a held step has nothing left to tell: after 10 is
    // announced, 11 then 10 drops the 11.
    if (value == announced_) {
        holding_ = false;
        return Step::Nothing;
    }
    // Hold is returned only past this test, so announcedAt_ is set whenever due() is used.
    if (value == last_ || !announcedAt_ || now - *announcedAt_ >= interval_) {
        release(now);
        return Step::Announce;
    }
    holding_ = true;
    return Step::Hold;
}

void AnnouncePace::release(Clock::time_point now) {
    announced_ = shown_;
    announcedAt_ = now;
    holding_ = false;
}

void AnnouncePace::restart() {
    // The announced value survives; only the held one is lost. Without a time, the next different
    // value passes show() at once.
    shown_ = announced_;
    announcedAt_.reset();
    holding_ = false;
}

namespace {

// The bar as a screen reader reads it: its row's name, and the value it was
// last told of.
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(ProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return bar()->announcedPercent(); }
    // Assistive technology can read the bar but not move it.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    ProgressBar* bar() const { return static_cast<ProgressBar*>(widget()); }
};

QAccessibleInterface* progressBarAccessible(const QString&, QObject* object) {
    auto* bar = qobject_cast<ProgressBar*>(object);
    return bar ? new ProgressBarAccessible(bar) : nullptr;
}

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    // A static local, so the factory is registered once per process, however many bars are made.
    static const bool factoryInstalled = (QAccessible::installFactory(progressBarAccessible), true);
    Q_UNUSED(factoryInstalled);
    setRange(0, 100);
    held_.setSingleShot(true);
    connect(&held_, &QTimer::timeout, this, [this] {
        if (!pace_.holding()) return;
        pace_.release(AnnouncePace::Clock::now());
        announce();
    });
}

void ProgressBar::setCaption(QLabel* caption) {
    caption_ = caption;
    // Named, a label no longer announces its texts itself.
    caption_->setAccessibleName(caption_->text());
}

void ProgressBar::setPercent(int percent) {
    if (percent == shown_) return;
    shown_ = percent;
    update();
    const AnnouncePace::Clock::time_point now = AnnouncePace::Clock::now();
    switch (pace_.show(percent, now)) {
        case AnnouncePace::Step::Announce:
            held_.stop();
            announce();
            break;
        case AnnouncePace::Step::Hold:
            // A running timer is left alone, or steady steps would keep postponing it. With 10
            // announced at 0 ms, 11 at 100 ms starts a 150 ms wait; 12 at 200 ms only replaces the
            // held value and is announced at about 250 ms.
            if (!held_.isActive())
                held_.start(std::chrono::ceil<std::chrono::milliseconds>(pace_.due() - now));
            break;
        case AnnouncePace::Step::Nothing:
            held_.stop();
            break;
    }
}

void ProgressBar::clearForNextUpdate() {
    held_.stop();
    pace_.restart();
    // Before any update the label is read as it reads.
    if (caption_ && pace_.announced() == 0 && caption_->accessibleName() != caption_->text())
        caption_->setAccessibleName(caption_->text());
    if (shown_ == 0) return;
    shown_ = 0;
    update();
}

void ProgressBar::announce() {
    // The label's text is copied as it stands now, so the caller sets it before setPercent;
    // otherwise an immediate announcement carries the old text.
    if (caption_) caption_->setAccessibleName(caption_->text());
    // As QProgressBar does: a hidden bar says nothing.
    if (!isVisible()) return;
    QAccessibleValueChangeEvent event(this, pace_.announced());
    QAccessible::updateAccessibility(&event);
}

QString ProgressBar::text() const {
    QString result = format();
    const QString number = locale().toString(shown_);
    // %p and %v take the same number because the range is 0 to 100.
    result.replace(QLatin1String("%p"), number);
    result.replace(QLatin1String("%v"), number);
    result.replace(QLatin1String("%m"), locale().toString(maximum()));
    return result;
}

void ProgressBar::initStyleOption(QStyleOptionProgressBar* option) const {
    QProgressBar::initStyleOption(option);
    // The base class's own value never follows the percent, so the style is given the drawn one
    // here.
    option->progress = shown_;
    option->text = text();
}
