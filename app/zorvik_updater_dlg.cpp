#include "app/zorvik_updater_dlg.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QToolTip>
#include <vector>

#include "app/color_button.h"
#include "app/dialog_layout.h"
#include "app/static_text.h"
#include "control/debug_output.h"
#include "control/targets.h"
#include "control/texts.h"
#include "control/translations.h"
#include "platform/version_data.h"
#include "update/procedure.h"

uint16_t newVersionMouseDcdu = 0;
uint16_t newVersionDongleDcdu = 0;
uint16_t newVersion23dg = 0;

namespace {

const QColor kLabelText(255, 251, 240);
const QColor kButtonFace(52, 52, 52);
const QColor kWarningText(255, 0, 0);

using control::translated;

const char* const kControlId = "dialogControlId";

// A sentence of the claim's as a box says it: capitalised.
QString sentence(QString line) {
    if (!line.isEmpty()) line[0] = line[0].toUpper();
    return line;
}

// The warning is a notification to a screen reader, which reads it out when
// it appears (Orca speaks a notification as it shows, not an alert role
// inside a window); to the eye it stays a plain label.
class WarningAccessible : public QAccessibleWidget {
public:
    explicit WarningAccessible(QWidget* label)
        : QAccessibleWidget(label, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* warningAccessible(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !qobject_cast<StaticText*>(object)) return nullptr;
    if (object->property(kControlId).toInt() != IDC_WARNING) return nullptr;
    return new WarningAccessible(static_cast<QWidget*>(object));
}

// A window manager cuts a title wider than its window's title bar. A box is
// made at least as wide as its caption in the application font (standing in
// for the title font, which the window manager keeps to itself) plus the
// title bar's icon and buttons. QMessageBox fixes its own size from its
// layout's minimum width, so an empty item of that width widens it.
int captionWidth(const QString& caption) {
    const QFontMetrics metrics(QApplication::font());
    // Bold titles, the icon on the left, three buttons on the right.
    constexpr int kTitleBarItems = 6;
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarItems * metrics.height();
}

void fitCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(captionWidth(box.windowTitle()), 0, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

// --- StaticText ---

StaticText::StaticText(const QString& text, CZorvikUpdaterDlg* owner, QWidget* parent)
    : QLabel(text, parent), owner_(owner) {}

void StaticText::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        if (owner_ && owner_->OnCtlColor(painter, this)) return;
    }
    QLabel::paintEvent(event);
}

// --- construction, start and close ---

CZorvikUpdaterDlg::CZorvikUpdaterDlg(WorkerFactory workerFactory, QWidget* parent)
    : QDialog(parent),
      workerFactory_(std::move(workerFactory)),
      receiver_([this](const PostedMessage& message) { dispatch(message); }),
      mouseRow_(Mouse, mouseState, mouseWorker, texts::kMouse, "OnThreadCommMsg0\r\n",
                "OnThreadCommMsg0 1\r\n"),
      dongleRow_(Dongle, dongleState, dongleWorker, texts::kDongle, "OnThreadCommMsg1\r\n",
                 "OnThreadCommMsg1 1\r\n") {
    for (uint8_t target : {uint8_t{Mouse}, uint8_t{Dongle}}) {
        connect(&row(target).restartTimer, &QTimer::timeout, this, [this, target] {
            std::optional<update::RestartCheck>& check = row(target).restart;
            if (!check) return;
            const update::RestartCheck::Verdict verdict = check->onTick();
            if (verdict != update::RestartCheck::Verdict::Waiting) concludeRestart(target, verdict);
        });
    }
    setObjectName(QStringLiteral("CZorvikUpdaterDlg"));
    setWindowTitle(translated(texts::kCaption));
    // Caption, system menu and close box; a fixed frame; on the task bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // "MS Shell Dlg" exists on no Linux system; fix its stand-in so the
    // layout, which follows from the font, is the same on every machine.
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg"), QStringLiteral("DejaVu Sans"));
    QFont dialogFont(QStringLiteral("MS Shell Dlg"));
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    baseUnits_ = dialogBaseUnits(font());

    const QRect client = MapDialogRect(QRect(QPoint(0, 0), kTemplateSize), baseUnits_);
    setFixedSize(client.size());

    for (const DialogItem& item : kTemplate) {
        const QRect geometry =
            MapDialogRect(QRect(item.x, item.y, item.width, item.height), baseUnits_);
        QWidget* control = nullptr;
        switch (item.kind) {
            case DialogItem::Picture: {
                auto* label = new QLabel(this);
                // Where a screen has more than one pixel per unit, the 2x
                // drawing: the 1x one, blown up, is blurred. Its "@2x" name
                // gives the pixmap ratio 2; QPixmap looks for no such file.
                const QPixmap logo(qGuiApp->devicePixelRatio() > 1
                                       ? QStringLiteral(":/zorvik/logo-137@2x.png")
                                       : QStringLiteral(":/zorvik/logo-137.png"));
                label->setPixmap(logo);
                label->setAccessibleName(translated(texts::kLogoName));
                // A bitmap picture takes the size of its bitmap, in
                // device-independent pixels like the rest of the layout.
                label->setGeometry(
                    QRect(geometry.topLeft(),
                          logo.isNull() ? geometry.size() : logo.deviceIndependentSize().toSize()));
                control = label;
                picture = label;
                break;
            }
            case DialogItem::Button:
                control = new CColorButton(translated(item.text), this);
                control->setGeometry(geometry);
                break;
            case DialogItem::Static:
                control = new StaticText(translated(item.text), this, this);
                control->setGeometry(geometry);
                break;
            case DialogItem::Progress: {
                auto* bar = new ProgressBar(this);
                // The bar shows no text of its own; the label above it does.
                bar->setTextVisible(false);
                control = bar;
                control->setGeometry(geometry);
                break;
            }
        }
        control->setProperty(kControlId, item.id);
    }
    DoDataExchange();

    // A screen reader names each row's labels with its button and says which
    // row a progress bar is. The labels' texts have no mnemonic: no new key.
    // The bar's name stays its row's; the per cent is its value.
    static const bool factoryInstalled = (QAccessible::installFactory(warningAccessible), true);
    Q_UNUSED(factoryInstalled);
    for (uint8_t target : {uint8_t{Mouse}, uint8_t{Dongle}}) {
        const UpdateRow& r = row(target);
        for (StaticText* label : {r.title, r.currentVersion, r.newVersion})
            label->setBuddy(r.button);
        r.progress->setAccessibleName(translated(r.texts.progressDescription));
        r.progress->setCaption(r.progressText);
    }
    // A screen reader walks the controls in their order among the dialog's
    // children: row by row (title, versions, button), then the progress
    // displays and the warning, not in template order. Raising keeps the
    // overlaps drawn as before: only the warning overlaps a progress line,
    // and it stays above it.
    for (QWidget* control :
         {static_cast<QWidget*>(picture), static_cast<QWidget*>(mouseTitle),
          static_cast<QWidget*>(mouseCurrentVersion), static_cast<QWidget*>(mouseNewVersion),
          static_cast<QWidget*>(updateMouseButton), static_cast<QWidget*>(dongleTitle),
          static_cast<QWidget*>(dongleCurrentVersion), static_cast<QWidget*>(dongleNewVersion),
          static_cast<QWidget*>(updateDongleButton), static_cast<QWidget*>(mouseProgressText),
          static_cast<QWidget*>(mouseProgress), static_cast<QWidget*>(dongleProgressText),
          static_cast<QWidget*>(dongleProgress), static_cast<QWidget*>(warning),
          static_cast<QWidget*>(refreshButton)})
        control->raise();
    setTabOrder(updateMouseButton, updateDongleButton);
    setTabOrder(updateDongleButton, refreshButton);

    claimTimer_ = new QTimer(this);
    claimTimer_->setInterval(250);
    connect(claimTimer_, &QTimer::timeout, this, &CZorvikUpdaterDlg::followClaims);

    icon = QIcon();
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/zorvik/icon-%1.png").arg(size), QSize(size, size));
}

CZorvikUpdaterDlg::~CZorvikUpdaterDlg() {
    receiver_.detach();
    stopWorkers();
}

void CZorvikUpdaterDlg::DoDataExchange() {
    auto item = [this](int id) { return GetDlgItem(id); };
    updateMouseButton = static_cast<CColorButton*>(item(IDC_UPDATE_MOUSE));
    updateDongleButton = static_cast<CColorButton*>(item(IDC_UPDATE_DONGLE));
    mouseTitle = static_cast<StaticText*>(item(IDC_MOUSE_TITLE));
    dongleTitle = static_cast<StaticText*>(item(IDC_DONGLE_TITLE));
    mouseCurrentVersion = static_cast<StaticText*>(item(IDC_MOUSE_CURRENT_VERSION));
    mouseNewVersion = static_cast<StaticText*>(item(IDC_MOUSE_NEW_VERSION));
    dongleCurrentVersion = static_cast<StaticText*>(item(IDC_DONGLE_CURRENT_VERSION));
    dongleNewVersion = static_cast<StaticText*>(item(IDC_DONGLE_NEW_VERSION));
    warning = static_cast<StaticText*>(item(IDC_WARNING));
    mouseProgressText = static_cast<StaticText*>(item(IDC_MOUSE_PROGRESS_TEXT));
    dongleProgressText = static_cast<StaticText*>(item(IDC_DONGLE_PROGRESS_TEXT));
    mouseProgress = static_cast<ProgressBar*>(item(IDC_MOUSE_PROGRESS));
    dongleProgress = static_cast<ProgressBar*>(item(IDC_DONGLE_PROGRESS));
    refreshButton = static_cast<CColorButton*>(item(IDC_REFRESH));

    mouseRow_.setControls(mouseTitle, mouseCurrentVersion, mouseNewVersion, mouseProgressText,
                          mouseProgress, updateMouseButton);
    dongleRow_.setControls(dongleTitle, dongleCurrentVersion, dongleNewVersion, dongleProgressText,
                           dongleProgress, updateDongleButton);

    connect(updateMouseButton, &QPushButton::clicked, this, &CZorvikUpdaterDlg::OnUpdateMouse);
    connect(updateDongleButton, &QPushButton::clicked, this, &CZorvikUpdaterDlg::OnUpdateDongle);
    connect(refreshButton, &QPushButton::clicked, this, &CZorvikUpdaterDlg::OnRefresh);
}

QWidget* CZorvikUpdaterDlg::GetDlgItem(int id) const {
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (GetDlgCtrlID(child) == id) return child;
    return nullptr;
}

int CZorvikUpdaterDlg::GetDlgCtrlID(const QWidget* control) {
    const QVariant id = control ? control->property(kControlId) : QVariant();
    return id.isValid() ? id.toInt() : 0;
}

bool CZorvikUpdaterDlg::Create() {
    OnInitDialog();
    // The window itself holds the keyboard focus at start, whichever row is
    // reported first: Space there starts nothing, and it draws no focus ring.
    // Tab goes on to the Update buttons in row order.
    setFocus(Qt::OtherFocusReason);
    show();
    return true;
}

int CZorvikUpdaterDlg::RunModalLoop() {
    // A close that came first (while the dialog was being set up) has
    // emitted its finished already; waiting for another would never end.
    if (closing_) return result();
    QEventLoop loop;
    modalLoop_ = &loop;
    const auto connection =
        connect(this, &QDialog::finished, &loop, [&loop](int result) { loop.exit(result); });
    const int result = quitReceived ? quitCode : loop.exec();
    disconnect(connection);
    modalLoop_ = nullptr;
    return result;
}

bool CZorvikUpdaterDlg::OnInitDialog() {
    setWindowIcon(icon);
    loadNewVersions();
    mouseState = Unreported;
    dongleState = Unreported;

    // A tooltip (why an Update button is grey) in the window's colours, not
    // the style's pale yellow: the buttons' face and the labels' text.
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, kButtonFace);
    tip.setColor(QPalette::ToolTipText, kLabelText);
    QToolTip::setPalette(tip);

    QFont font = warning->font();
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    warningFont = fontWithCellHeight(font, 30);
    warning->setFont(warningFont);
    fitTexts();
    warning->repaint();

    for (QWidget* control :
         {static_cast<QWidget*>(mouseTitle), static_cast<QWidget*>(dongleTitle),
          static_cast<QWidget*>(mouseCurrentVersion), static_cast<QWidget*>(mouseNewVersion),
          static_cast<QWidget*>(dongleCurrentVersion), static_cast<QWidget*>(dongleNewVersion),
          static_cast<QWidget*>(warning), static_cast<QWidget*>(mouseProgressText),
          static_cast<QWidget*>(dongleProgressText), static_cast<QWidget*>(mouseProgress),
          static_cast<QWidget*>(dongleProgress), static_cast<QWidget*>(updateMouseButton),
          static_cast<QWidget*>(updateDongleButton), static_cast<QWidget*>(refreshButton)})
        control->hide();

    // A worker that cannot start leaves its row hidden.
    control::startWorker(workerFactory_, receiver_.window(), Mouse, mouseWorker, mouseWorkerThread);
    control::startWorker(workerFactory_, receiver_.window(), Dongle, dongleWorker,
                         dongleWorkerThread);
    return true;
}

void CZorvikUpdaterDlg::loadNewVersions() {
    VersionData version;
    if (!readVersionData("/proc/self/exe", version)) return;
    const AnnouncedVersions announced = announcedVersions(version);
    newVersionMouseDcdu = announced.mouseDcdu;
    newVersionDongleDcdu = announced.dongleDcdu;
    newVersion23dg = announced.dg23;
}

void CZorvikUpdaterDlg::stopWorkers() {
    control::stopWorker(mouseWorker, mouseWorkerThread);
    control::stopWorker(dongleWorker, dongleWorkerThread);
    workersStopped_ = true;
    // Reports still queued name workers that are gone: they are freed.
    receiver_.discardPending();
}

void CZorvikUpdaterDlg::OnClose() {
    if (closing_) return;
    closing_ = true;
    // Waits for a started update's result; its box will not open.
    stopWorkers();
    // The base class's cancel, not the empty override: it ends the dialog.
    QDialog::reject();
    // A close handled inside a box's loop (a signal, or a close while a
    // result box is up) ends the modal loop only once that box's loop
    // returns: end them all, as if each had been acknowledged.
    const std::vector<QPointer<QMessageBox>> boxes = openBoxes_;
    for (const QPointer<QMessageBox>& box : boxes)
        if (box) box->done(QMessageBox::Ok);
}

void CZorvikUpdaterDlg::closeEvent(QCloseEvent* event) {
    OnClose();
    event->accept();
}

void CZorvikUpdaterDlg::fitTexts() {
    ::fitTexts(
        *this, baseUnits_, [this](int id) { return GetDlgItem(id); },
        {mouseProgress, dongleProgress}, picture);
}

// --- the posted notifications ---

void CZorvikUpdaterDlg::postToSelf(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    receiver_.receive(PostedMessage{message, wParam, lParam});
}

void CZorvikUpdaterDlg::dispatch(const PostedMessage& m) {
    // A report of a worker that has been joined cannot be handed back.
    if (workersStopped_ && m.message == WM_THREAD_COMM) {
        discardUndelivered(m);
        return;
    }
    switch (m.message) {
        case WM_THREAD_COMM:
            OnThreadCommMsg(m.wParam, m.lParam);
            break;
        case WM_UPDATE_PROGRESS:
            OnUpdateProgress(m.wParam, m.lParam);
            break;
        case WM_UPDATE_RESULT:
            OnUpdateResult(m.wParam, m.lParam);
            break;
        case WM_UPDATE_ACKNOWLEDGED:
            OnUpdateAcknowledged(m.wParam, m.lParam);
            break;
        case WM_DESCRIPTION_FAILED:
            OnDescriptionFailed(m.wParam, m.lParam);
            break;
        case WM_ACCESS_DENIED:
            OnAccessDenied(m.wParam, m.lParam);
            break;
        case WM_QUIT:
            quitReceived = true;
            quitCode = static_cast<int>(m.wParam);
            if (modalLoop_) modalLoop_->exit(quitCode);
            break;
        default:
            break;
    }
}

intptr_t CZorvikUpdaterDlg::OnThreadCommMsg(uintptr_t wParam, intptr_t lParam) {
    if (wParam != 1) return 0;
    auto* report = reinterpret_cast<DeviceReport*>(lParam);
    if (!report) return 0;
    if (!control::isTarget(report->target)) {
        handBackReport(report);
        return 0;
    }
    UpdateRow& r = row(report->target);
    control::OutputDebugString(r.debugReport);
    control::OutputDebugString(r.debugReportTail);
    if (report->accessDenied) accessDeniedSeen_ = true;

    // A verdict is shown once the report is handled and handed back. The new
    // version's report lets updateRow give the button back; after any other
    // verdict a later report does.
    using Verdict = update::RestartCheck::Verdict;
    const Verdict verdict = r.restart ? r.restart->onReport(*report) : Verdict::Waiting;
    if (verdict == Verdict::Verified) r.updatePending = false;

    if (report->present == 0) {
        const bool otherAbsent = row(report->target == Mouse ? Dongle : Mouse).state == Absent;
        r.state = Absent;
        if (otherAbsent && startupPending) {
            handBackReport(report);
            if (accessDeniedSeen_)
                showPermissionBox();
            else
                MessageBox(translated(texts::kNoDevice), translated(texts::kBoxCaption));
            postToSelf(WM_QUIT, 0, 0);
            return 0;
        }
        hideRow(report->target);
    }
    const uint8_t target = report->target;
    updateRow(*report);
    if (report->present == 1) startupPending = false;
    handBackReport(report);
    if (verdict != Verdict::Waiting) concludeRestart(target, verdict);
    // One device works but another was refused: say so once, or the refused
    // one would just never show up.
    const auto shown = [](uint8_t state) { return state == Running || state == Bootloader; };
    if (accessDeniedSeen_ && !permissionBoxShown_ && (shown(mouseState) || shown(dongleState)))
        showPermissionBox();
    return 0;
}

void CZorvikUpdaterDlg::hideRow(uint8_t target) {
    if (!control::isTarget(target)) return;
    UpdateRow& r = row(target);
    // Qt would pass the focus of a hidden button on to the other row's.
    if (r.button->hasFocus()) setFocus(Qt::OtherFocusReason);
    r.hideWidgets();
    emit displayChanged();
}

void CZorvikUpdaterDlg::updateRow(const DeviceReport& report) {
    if (!control::isTarget(report.target)) return;
    UpdateRow& r = row(report.target);
    if (report.present == 0) {
        r.state = Absent;
        return;
    }
    if (report.inBootloader == 1) {
        r.state = Bootloader;
        changeText(r.title, translated(r.texts.bootloaderTitle));
        changeText(r.currentVersion, translated(texts::kInBootloader));
    } else {
        r.state = Running;
        changeText(r.title, translated(r.texts.runningTitle));
        changeText(r.currentVersion,
                   QString::asprintf(qUtf8Printable(translated(texts::kCurrentVersion)),
                                     report.firmwareVersion));
    }
    r.currentVersion->show();
    r.announced = control::newVersionFor(
        static_cast<UpdateTarget>(report.target), report.dcduFamily == 1 ? 1 : 0,
        AnnouncedVersions{newVersionMouseDcdu, newVersionDongleDcdu, newVersion23dg});
    changeText(r.newVersion,
               QString::asprintf(qUtf8Printable(translated(texts::kNewVersion)), r.announced));
    r.describeButton();
    r.showWidgets();
    show();

    if (!r.busy()) {
        // While a queued update has not produced its result, the button stays
        // disabled: the worker is idle between its waits for the bootloader.
        if (!r.updatePending) setButtonEnabled(r, !claimedElsewhere(report.target));
        changeText(r.progressText, translated(r.texts.resetProgress));
        r.progress->clearForNextUpdate();
    }
    emit displayChanged();
}

void CZorvikUpdaterDlg::OnUpdateMouse() {
    OnUpdate(Mouse);
}
void CZorvikUpdaterDlg::OnUpdateDongle() {
    OnUpdate(Dongle);
}

void CZorvikUpdaterDlg::OnUpdate(uint8_t target) {
    UpdateRow& r = row(target);
    if (!r.worker) return;
    if (r.worker->foundDeviceCount() > 1) {
        MessageBox(translated(r.texts.refusal), translated(texts::kBoxCaption));
        return;
    }
    // Held from here until the switch frame; bootloader entry hands its
    // bootloader's to the worker, which holds it until the result.
    hid::NodeLock lock = r.worker->lockDevice();
    const bool mayEnter = lock.held() || lock.state() == hid::NodeLock::State::NotTried;
    if (mayEnter) {
        hid::NodeLock refused;
        // Blocks until the bootloader is there or entry gave up.
        if (r.worker->EnterBootloader(std::move(lock), &refused)) {
            r.updatePending = true;
            setButtonEnabled(r, false);
            showWarning();
            emit displayChanged();
            return;
        }
        if (refused.state() != hid::NodeLock::State::HeldElsewhere) return;
        lock = std::move(refused);  // another writer switched it first
    }
    if (lock.state() == hid::NodeLock::State::HeldElsewhere) {
        noteClaimedElsewhere(r, lock.holder());
        setButtonEnabled(r, false);
        r.claimWait = true;
        claimTimer_->start();
        MessageBox(r.claimReason, translated(texts::kBoxCaption));
        return;
    }
    MessageBox(sentence(translated(r.texts.cannotClaim)
                            .arg(control::plainText(QString::fromStdString(lock.error())))),
               translated(texts::kBoxCaption));
}

intptr_t CZorvikUpdaterDlg::OnUpdateProgress(uintptr_t wParam, intptr_t lParam) {
    if (!control::isTarget(wParam)) return 0;
    UpdateRow& r = row(static_cast<uint8_t>(wParam));
    const int percent = static_cast<int>(lParam);
    changeText(r.progressText,
               QString::asprintf(qUtf8Printable(translated(r.texts.progressFormat)), percent));
    r.progress->setPercent(percent);
    emit displayChanged();
    return 0;
}

intptr_t CZorvikUpdaterDlg::OnUpdateResult(uintptr_t wParam, intptr_t lParam) {
    control::OutputDebugString("OnUpdateResult\r\n");
    if (!control::isTarget(static_cast<uintptr_t>(lParam))) return 0;
    UpdateRow& r = row(static_cast<uint8_t>(lParam));
    if (wParam == kUpdateSucceeded) {
        // The image went in; the update has succeeded only once the device
        // runs it. Until then the button stays disabled and the warning up.
        r.updatePending = true;
        // The device written, known by its port (set before the result was posted).
        r.restart.emplace(static_cast<uint8_t>(lParam), r.announced,
                          r.worker ? r.worker->updatedPort() : std::string(), restartLimitMs_);
        r.restartTimer.start(r.restart->tickMs());
        return 0;
    }
    r.updatePending = false;
    MessageBox(translated(r.texts.failure), translated(texts::kBoxCaption));
    return 0;
}

void CZorvikUpdaterDlg::concludeRestart(uint8_t target, update::RestartCheck::Verdict verdict) {
    UpdateRow& r = row(target);
    if (!r.restart) return;
    const update::RestartCheck check = *r.restart;
    r.endRestart();
    // A closed window shows no result.
    if (closing_) return;
    if (verdict == update::RestartCheck::Verdict::Verified) {
        MessageBox(translated(r.texts.success), translated(texts::kBoxCaption));
        postToSelf(WM_UPDATE_ACKNOWLEDGED, 1, 0);
        return;
    }
    // The same warning line and last failure as a failure the worker saw.
    if (r.worker) update::reportFailure(*r.worker, check.failure(verdict));
    MessageBox(translated(r.texts.failure), translated(texts::kBoxCaption));
}

intptr_t CZorvikUpdaterDlg::OnUpdateAcknowledged(uintptr_t wParam, intptr_t) {
    if (wParam != 1) return 0;
    // An update that is queued but waits for its bootloader counts as running.
    const bool updating = mouseRow_.busy() || dongleRow_.busy() || mouseRow_.updatePending ||
                          dongleRow_.updatePending;
    if (!updating) {
        warning->hide();
        emit displayChanged();
    }
    return 0;
}

intptr_t CZorvikUpdaterDlg::OnDescriptionFailed(uintptr_t, intptr_t) {
    MessageBox(translated(texts::kDescriptionFailed), translated(texts::kDescriptionCaption));
    return 0;
}

intptr_t CZorvikUpdaterDlg::OnAccessDenied(uintptr_t, intptr_t) {
    accessDeniedSeen_ = true;
    if (!permissionBoxShown_) showPermissionBox();
    return 0;
}

void CZorvikUpdaterDlg::showPermissionBox() {
    permissionBoxShown_ = true;
    MessageBox(control::withUdevRule(translated(texts::kPermission)),
               translated(texts::kBoxCaption));
}

bool CZorvikUpdaterDlg::claimedElsewhere(uint8_t target) {
    UpdateRow& r = row(target);
    // Our own update holds the device's lock (the worker has it).
    if (r.updatePending || r.busy() || !r.worker) return false;
    // A probe of the node's lock, released at once: one open and one flock,
    // whatever else runs on the machine. The holder is named once, when the
    // row starts to wait.
    const hid::NodeLock probe = r.worker->lockDevice(hid::NodeLock::Tries::Once, !r.claimWait);
    if (probe.state() != hid::NodeLock::State::HeldElsewhere) {
        // A bootloader nobody holds yet is most likely another updater's,
        // between its switch and its lock: it is looked at again until taken
        // or gone.
        if (watchesBootloader(r)) claimTimer_->start();
        return false;
    }
    if (!r.claimWait) noteClaimedElsewhere(r, probe.holder());
    r.claimWait = true;
    claimTimer_->start();
    return true;
}

void CZorvikUpdaterDlg::noteClaimedElsewhere(UpdateRow& r,
                                             const std::optional<platform::ClaimHolder>& holder) {
    r.claimReason = sentence(control::claimedElsewhereText(r.target, holder, ::getuid()));
    r.describeButton();
}

bool CZorvikUpdaterDlg::watchesBootloader(const UpdateRow& r) const {
    return r.state == Bootloader && !r.updatePending && !r.busy() && r.worker;
}

void CZorvikUpdaterDlg::followClaims() {
    bool waiting = false;
    for (uint8_t target : {uint8_t(Mouse), uint8_t(Dongle)}) {
        UpdateRow& r = row(target);
        if (!r.claimWait) {
            if (!watchesBootloader(r)) continue;
            waiting = true;
            if (claimedElsewhere(target)) {
                setButtonEnabled(r, false);
                emit displayChanged();
            }
            continue;
        }
        if (r.worker && r.worker->lockDevice(hid::NodeLock::Tries::Once, false).state() ==
                            hid::NodeLock::State::HeldElsewhere) {
            waiting = true;
            continue;
        }
        // The other update is over; the reports of its restart bring the
        // row up to date, this only gives the button back.
        r.claimWait = false;
        r.claimReason.clear();
        r.describeButton();
        const bool shown = r.state == Running || r.state == Bootloader;
        if (shown && !r.updatePending && !r.busy()) {
            setButtonEnabled(r, true);
            emit displayChanged();
        }
        waiting = waiting || watchesBootloader(r);
    }
    if (!waiting) claimTimer_->stop();
}

void CZorvikUpdaterDlg::setButtonEnabled(UpdateRow& r, bool enabled) {
    // Qt would pass the focus on to the next button in the tab order, the
    // other row's Update: a second Space would start that update too. The
    // dialog takes it instead, which no key starts anything from (the row
    // itself is hidden while its device restarts).
    if (!enabled && r.button->hasFocus()) setFocus(Qt::OtherFocusReason);
    r.button->setEnabled(enabled);
}

void CZorvikUpdaterDlg::showWarning() {
    const bool wasHidden = warning->isHidden();
    warning->show();
    if (!wasHidden) return;
    QAccessibleEvent alert(warning, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void CZorvikUpdaterDlg::OnRefresh() {
    warning->hide();
    emit displayChanged();
}

int CZorvikUpdaterDlg::MessageBox(const QString& text, const QString& caption) {
    // The dialog is ending: a box now would hold the program open.
    if (closing_) return QMessageBox::Ok;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, this);
    // Never markup: a box may carry another program's name or an error text.
    box.setTextFormat(Qt::PlainText);
    // Its label already carries the text: a description would have a screen
    // reader say it twice.
    box.setAccessibleName(caption);
    fitCaption(box);
    QPointer<QMessageBox> shown(&box);
    // Queued before the box's own loop starts, so it runs inside that loop
    // with the box on screen.
    QTimer::singleShot(0, this, [this, shown] {
        if (shown) emit messageBoxShown(shown);
    });
    openBoxes_.push_back(shown);
    const int answer = box.exec();
    std::erase(openBoxes_, shown);
    return answer;
}

// --- appearance ---

Qt::Alignment CZorvikUpdaterDlg::warningAlignment(const QLabel& label) {
    // The English line is drawn from the box's left edge, as designed. A
    // translation that is shorter than the box would sit left of the
    // window's middle: it is centred instead.
    const QString& text = label.text();
    if (text == QString::fromUtf8(texts::kWarning) ||
        QFontMetricsF(label.font()).horizontalAdvance(text) >= label.width())
        return Qt::AlignLeft | Qt::AlignTop;
    return Qt::AlignHCenter | Qt::AlignTop;
}

bool CZorvikUpdaterDlg::OnEraseBkgnd(QPainter& painter) {
    painter.fillRect(rect(), Qt::black);
    return true;
}

void CZorvikUpdaterDlg::OnPaint(QPainter& painter) {
    if (!isMinimized()) return;  // the controls paint themselves
    // Minimised: the icon, centred in the client area.
    constexpr int kIconSize = 32;
    const int x = (width() - kIconSize + 1) / 2;
    const int y = (height() - kIconSize + 1) / 2;
    icon.paint(&painter, QRect(x, y, kIconSize, kIconSize));
}

void CZorvikUpdaterDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnEraseBkgnd(painter);
    OnPaint(painter);
}

bool CZorvikUpdaterDlg::OnCtlColor(QPainter& painter, QWidget* control) {
    if (control == this) return false;
    auto* label = qobject_cast<QLabel*>(control);
    if (!label) return false;
    switch (GetDlgCtrlID(control)) {
        case IDC_WARNING:
            // No background of its own: the dialog's black shows through.
            // Like a static control, the text wraps at word boundaries.
            painter.setPen(kWarningText);
            painter.setFont(label->font());
            painter.drawText(label->rect(), warningAlignment(*label) | Qt::TextWordWrap,
                             label->text());
            return true;
        case IDC_MOUSE_TITLE:
        case IDC_MOUSE_CURRENT_VERSION:
        case IDC_MOUSE_NEW_VERSION:
        case IDC_DONGLE_TITLE:
        case IDC_DONGLE_CURRENT_VERSION:
        case IDC_DONGLE_NEW_VERSION:
        case IDC_MOUSE_PROGRESS_TEXT:
        case IDC_DONGLE_PROGRESS_TEXT:
            // From the top-left corner, broken only at line breaks, cut at
            // the label's edges.
            painter.fillRect(label->rect(), Qt::black);
            painter.setPen(kLabelText);
            painter.setFont(label->font());
            painter.setClipRect(label->rect());
            painter.drawText(label->rect(), Qt::AlignLeft | Qt::AlignTop, label->text());
            return true;
        default:
            return false;
    }
}
