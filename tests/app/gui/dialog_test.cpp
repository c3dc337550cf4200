// The dialog on its own: template, layout, look, accessibility and the
// handlers of posted notifications, with workers that report nothing
// themselves.
#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QSignalSpy>
#include <algorithm>
#include <initializer_list>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/color_button.h"
#include "app/static_text.h"
#include "control/translations.h"
#include "platform/debug_log.h"
#include "tests/app/gui/gui_support.h"

namespace {

const QColor kWhite(255, 255, 255);
// Lettering of a button that is hovered or disabled; at rest it is kWhite. Because the three
// channels are equal, qGray gives 150 for it, the figure that lettering() is compared with.
const QColor kGrey(150, 150, 150);
const QColor kFace(52, 52, 52);
// Deliberately distinct from kWhite: the label test counts pixels of this colour and also demands
// that not one pure white pixel appears.
const QColor kLabelText(255, 251, 240);
const QColor kRed(255, 0, 0);

// Fixture holding one real dialog whose workers stay idle, so a row changes only through what a
// test posts. Reports go in through postReport, other notifications through post, and a test then
// waits with waitUntil for a visible effect or calls settle when it expects nothing to happen.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<CZorvikUpdaterDlg>(idleWorkers());
        dialog->Create();
        closer.dialog = dialog.get();
        // Several tests grab pixels, move the mouse or set the focus, so the window has to be on
        // screen before a test body starts. If this fails, the test body is skipped but TearDown
        // still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override {
        // The workers are stopped through OnClose before the dialog is destroyed. Some tests have
        // already closed it, so OnClose has to bear a second call; one has already reset the
        // pointer, hence the null check.
        if (dialog) dialog->OnClose();
        dialog.reset();
    }

    // Shows the row of a target as a running device would.
    void showRow(uint8_t target, uint16_t version = 0x1010, uint8_t dcduFamily = 1) {
        // Sends a report of a device that is present (1) and not in its bootloader (0). The worker
        // pointer goes along because a report belongs to the worker that sent it.
        postReport(*dialog, worker(target), target, 1, 0, version, dcduFamily);
        // This waits for the state, not for this particular report: if the row is already Running
        // the condition holds from the start, and a caller that needs the new version shown must
        // wait for that itself.
        ASSERT_TRUE(waitUntil([&] { return state(target) == CZorvikUpdaterDlg::Running; }));
    }
    IAPThread* worker(uint8_t target) {
        // Every value other than Mouse selects the dongle, here and in state(), so a test of an
        // invalid target has to name a worker itself.
        return target == Mouse ? dialog->mouseWorker : dialog->dongleWorker;
    }
    uint8_t state(uint8_t target) {
        return target == Mouse ? dialog->mouseState : dialog->dongleState;
    }
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        // A fatal assertion in a helper returns from the helper only; the calling test carries on
        // with the failure recorded.
        ASSERT_TRUE(dialog->notifyWindow().post(message, wParam, lParam));
    }
    // Lets every event posted so far be handled.
    static void settle() { QTest::qWait(50); }

    // Declared before the dialog, so it is constructed first and destroyed last. It answers the
    // message boxes and records each caption and text in boxes, which tests use to prove that a
    // box did or did not appear.
    BoxCloser closer;
    std::unique_ptr<CZorvikUpdaterDlg> dialog;
};

// --- template 102 and its layout ---

struct TemplateItem {
    int id;
    const char* text;  // null: no text
    QRect dialogUnits;
};

// The texts are those present before any report arrives, and they differ from what the handlers
// write later: "Mouse Completed 0%" here becomes "Mouse Completed:0%" once the row is shown.
const TemplateItem kTemplate[] = {
    {IDC_UPDATE_MOUSE, "Update Mouse", QRect(405, 61, 71, 14)},
    {IDC_UPDATE_DONGLE, "Update Dongle", QRect(405, 84, 71, 14)},
    {IDC_DONGLE_NEW_VERSION, "New Firmware Version:0000", QRect(187, 88, 109, 8)},
    {IDC_MOUSE_CURRENT_VERSION, "Current Firmware Version:0000", QRect(59, 65, 109, 8)},
    {IDC_DONGLE_CURRENT_VERSION, "Current Firmware Version:0000", QRect(59, 88, 109, 8)},
    {IDC_MOUSE_NEW_VERSION, "New Firmware Version:0000", QRect(187, 65, 109, 8)},
    {IDC_MOUSE_TITLE, "Mouse:", QRect(22, 65, 29, 8)},
    {IDC_DONGLE_TITLE, "Dongle:", QRect(22, 88, 34, 8)},
    {IDC_MOUSE_PROGRESS_TEXT, "Mouse Completed 0%", QRect(22, 132, 86, 8)},
    {IDC_MOUSE_PROGRESS, nullptr, QRect(22, 141, 454, 14)},
    {IDC_DONGLE_PROGRESS_TEXT, "Dongle Completed 0%", QRect(22, 158, 86, 8)},
    {IDC_DONGLE_PROGRESS, nullptr, QRect(22, 167, 454, 14)},
    {IDC_WARNING, "Please DO NOT unplug Device", QRect(131, 116, 248, 17)},
    {IDC_REFRESH, "Refresh", QRect(405, 107, 71, 14)},
};

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
    // Halves move away from zero on both sides: 5 * 1 / 2 = 2.5 gives 3 and -5 * 1 / 2 = -2.5
    // gives -3, while -3 * 7 / 4 = -5.25 gives -5. A zero denominator yields -1 instead of a
    // division. In the last case the product is 6000000000, which does not fit in 32 bits although
    // the quotient does.
    struct Case {
        int number, numerator, denominator, expected;
    } cases[] = {
        {61, 14, 8, 107},  // 106.75
        {500, 7, 4, 875}, {196, 14, 8, 343},
        {5, 1, 2, 3},     {-5, 1, 2, -3},
        {-3, 7, 4, -5},   {3, -7, 4, -5},
        {1, 1, 0, -1},    {2000000000, 3, 3, 2000000000},  // no 32-bit overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST_F(DialogTest, TemplateControlsSitAtTheirDialogUnitPositions) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Zorvik Mouse - Firmware Updater"));
    // The expected rectangles are computed from the base units the dialog reports, so this test
    // holds for whatever font is in use; the test after it pins the actual pixels for one font.
    const DialogBaseUnits base = dialog->baseUnits();
    EXPECT_EQ(dialog->size(), MapDialogRect(QRect(0, 0, 500, 196), base).size());
    for (const TemplateItem& item : kTemplate) {
        QWidget* control = dialog->GetDlgItem(item.id);
        ASSERT_NE(control, nullptr) << item.id;
        EXPECT_EQ(control->geometry(), MapDialogRect(item.dialogUnits, base)) << item.id;
        if (item.text) {
            // The items with a text are either labels or buttons, which have no common text() in
            // Qt, so the cast decides which one to ask.
            const QString text = qobject_cast<QLabel*>(control)
                                     ? qobject_cast<QLabel*>(control)->text()
                                     : qobject_cast<QAbstractButton*>(control)->text();
            EXPECT_EQ(text, QString::fromUtf8(item.text)) << item.id;
        }
    }
    // The picture shows the 250 x 92 logo at its own size from its template corner.
    ASSERT_NE(dialog->picture, nullptr);
    // Only the top left corner is scaled from dialog units. The size stays 250 x 92 pixels
    // whatever the font, since scaling it by base units would distort the drawing.
    EXPECT_EQ(dialog->picture->geometry(),
              QRect(MapDialogRect(QRect(186, 0, 76, 26), base).topLeft(), QSize(250, 92)));
    EXPECT_EQ(dialog->picture->pixmap().size(), QSize(250, 92));
    // At ratio 1 the 1x drawing, pixel for pixel (hidpi_test.cpp has ratio 2).
    ASSERT_EQ(qApp->devicePixelRatio(), 1.0);
    EXPECT_EQ(dialog->picture->pixmap().devicePixelRatio(), 1.0);
    EXPECT_EQ(differingPixels(dialog->picture->grab().toImage(),
                              QImage(QStringLiteral(":/zorvik/logo-137.png"))),
              0);
}

TEST_F(DialogTest, DejaVuSansAt9PointGivesTheMeasuredPixelLayout) {
    // The stand-in font is fixed, so these figures hold on every machine
    // that has DejaVu Sans (7 x 14 base units at 96 dpi).
    ASSERT_EQ(QFontInfo(dialog->font()).family(), QStringLiteral("DejaVu Sans"));
    // 9 points at 96 dpi are 9 * 96 / 72 = 12 pixels. If this precondition fails, the figures
    // below mean nothing, so the test stops here.
    ASSERT_EQ(QFontInfo(dialog->font()).pixelSize(), 12);
    EXPECT_EQ(dialog->baseUnits().x, 7);
    EXPECT_EQ(dialog->baseUnits().y, 14);
    // Horizontal units are a quarter of the base width and vertical ones an eighth of the base
    // height: 500 * 7 / 4 = 875 and 196 * 14 / 8 = 343.
    EXPECT_EQ(dialog->size(), QSize(875, 343));
    // The edges are scaled and rounded, and the size is their difference. The top is 61 * 14 / 8 =
    // 106.75, so 107, and the bottom (61 + 14) * 14 / 8 = 131.25, so 131, which leaves a height of
    // 24. Scaling the height alone would give 24.5 and round to 25.
    EXPECT_EQ(dialog->updateMouseButton->geometry(), QRect(709, 107, 124, 24));
    // Left is 22 * 7 / 4 = 38.5, rounded to 39; right is 476 * 7 / 4 = 833, so the width is 794.
    EXPECT_EQ(dialog->mouseProgress->geometry(), QRect(39, 247, 794, 24));
    EXPECT_EQ(dialog->warning->geometry(), QRect(229, 203, 434, 30));
}

TEST_F(DialogTest, AtStartOnlyThePictureIsVisibleAndTheWarningFontIsEnlarged) {
    for (const TemplateItem& item : kTemplate)
        EXPECT_FALSE(dialog->GetDlgItem(item.id)->isVisible()) << item.id;
    EXPECT_TRUE(dialog->picture->isVisible());
    // Unreported is a state of its own, apart from Absent: it means that no report has been
    // handled yet, not that a device is missing.
    EXPECT_EQ(dialog->mouseState, CZorvikUpdaterDlg::Unreported);
    EXPECT_EQ(dialog->dongleState, CZorvikUpdaterDlg::Unreported);
    // Still set because no report has been handled; the row test below sees it cleared once a
    // device has shown up.
    EXPECT_TRUE(dialog->startupPending);

    // 30 px in the Windows sense: the cell (ascent + descent), not the em.
    const QFont& font = dialog->warningFont;
    // Together with the check one pixel size up, this pins the font as the largest whose cell
    // still fits into 30 pixels. Testing only the upper bound would let a tiny font pass.
    EXPECT_LE(QFontMetrics(font).height(), 30);
    QFont bigger = font;
    bigger.setPixelSize(font.pixelSize() + 1);
    EXPECT_GT(QFontMetrics(bigger).height(), 30);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(dialog->warning->font(), font);
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(dialog->windowIcon().availableSizes().size(), 7u);
}

TEST_F(DialogTest, EnterAndEscapeDoNotEndTheDialogOnlyTheCloseCommandDoes) {
    // Watches for the dialog ending, which isVisible alone would not tell apart from a mere hide.
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    showRow(Mouse);
    dialog->updateMouseButton->setFocus();
    // Each key goes both to the dialog and to the focused button, because QDialog by default
    // rejects on Escape and presses a default button on Enter, and either path could end the
    // dialog or start an update.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(dialog.get(), static_cast<Qt::Key>(key));
        QTest::keyClick(dialog->updateMouseButton, static_cast<Qt::Key>(key));
    }
    settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(closer.boxes.empty()) << "Enter pressed the update button";

    // The close command ends the dialog exactly once, with Rejected as its result, and by the time
    // close() returns both worker pointers have been cleared.
    EXPECT_TRUE(dialog->close());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
    EXPECT_EQ(dialog->mouseWorker, nullptr);
    EXPECT_EQ(dialog->dongleWorker, nullptr);
}

// --- rows from posted reports ---

TEST_F(DialogTest, ReportsShowAndHideOnlyTheirOwnRow) {
    // The dongle reports first, while the mouse is still Unreported, so a handler that touched the
    // wrong row would make mouse controls visible.
    showRow(Dongle, 0x0120, 0);
    EXPECT_TRUE(dialog->dongleTitle->isVisible());
    EXPECT_EQ(dialog->dongleTitle->text(), QStringLiteral("Dongle:"));
    EXPECT_EQ(dialog->dongleCurrentVersion->text(),
              QStringLiteral("Current Firmware Version:0120"));
    EXPECT_EQ(dialog->dongleProgressText->text(), QStringLiteral("Dongle Completed:0%"));
    EXPECT_TRUE(dialog->updateDongleButton->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(dialog->mouseTitle),
                       static_cast<QWidget*>(dialog->mouseCurrentVersion),
                       static_cast<QWidget*>(dialog->mouseProgress),
                       static_cast<QWidget*>(dialog->updateMouseButton)})
        EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(dialog->startupPending);

    // 0xABCD checks that the version is written as four upper-case hexadecimal digits; 0x0120
    // above checks the leading zero.
    postReport(*dialog, dialog->mouseWorker, Mouse, 1, 0, 0xABCD, 1);
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseTitle->isVisible(); }));
    // A handled report replaces the template's "Mouse:" by a title without the colon, while the
    // dongle's title keeps its colon. The two are different on purpose of this test and must not
    // be evened out.
    EXPECT_EQ(dialog->mouseTitle->text(), QStringLiteral("Mouse"));
    EXPECT_EQ(dialog->mouseCurrentVersion->text(), QStringLiteral("Current Firmware Version:ABCD"));

    // A report with presence 0 takes the row to Absent and hides it again. The mouse row, shown in
    // between, must survive that.
    postReport(*dialog, dialog->dongleWorker, Dongle, 0);
    ASSERT_TRUE(waitUntil([&] { return dialog->dongleState == CZorvikUpdaterDlg::Absent; }));
    EXPECT_FALSE(dialog->dongleTitle->isVisible());
    EXPECT_FALSE(dialog->updateDongleButton->isVisible());
    EXPECT_TRUE(dialog->mouseTitle->isVisible());
    settle();
    EXPECT_TRUE(closer.boxes.empty());
}

TEST_F(DialogTest, MalformedNotificationsAreIgnored) {
    showRow(Mouse);
    // Both text and state are compared afterwards, as a notification with a bad target could
    // otherwise be applied to the row that is running.
    const QString before = dialog->mouseProgressText->text();
    post(WM_UPDATE_PROGRESS, 2, 50);  // no such target
    // A result carries its target in lParam, whereas progress carries it in wParam, so each
    // message needs its own range check; 7 is no target.
    post(WM_UPDATE_RESULT, kUpdateSucceeded, 7);
    post(WM_UPDATE_ACKNOWLEDGED, 0, 0);
    post(WM_THREAD_COMM, 0, 0);
    postReport(*dialog, dialog->mouseWorker, 9, 0);  // a target of no row: handed back unread
    settle();
    EXPECT_EQ(dialog->mouseProgressText->text(), before);
    EXPECT_EQ(dialog->mouseState, CZorvikUpdaterDlg::Running);
    EXPECT_TRUE(closer.boxes.empty());
}

struct ProgressCase {
    uint8_t target;
    intptr_t percent;
    const char* text;
};

TEST_F(DialogTest, ProgressSetsTheRowsTextAndBarUnchanged) {
    const ProgressCase cases[] = {
        {Dongle, 37, "Dongle Completed:37%"},
        {Dongle, 0, "Dongle Completed:0%"},
        {Mouse, 100, "Mouse Completed:100%"},
        {Mouse, 5, "Mouse Completed:5%"},  // lower than before: not reordered
    };
    for (const ProgressCase& c : cases) {
        // The other row's text is taken before each post, so a handler that wrote to both rows
        // would be caught even where its own row comes out right.
        const QString otherBefore = c.target == Mouse ? dialog->dongleProgressText->text()
                                                      : dialog->mouseProgressText->text();
        post(WM_UPDATE_PROGRESS, c.target, c.percent);
        settle();
        StaticText* text =
            c.target == Mouse ? dialog->mouseProgressText : dialog->dongleProgressText;
        ProgressBar* bar = c.target == Mouse ? dialog->mouseProgress : dialog->dongleProgress;
        EXPECT_EQ(text->text(), QString::fromUtf8(c.text));
        // The bar takes the per cent as it arrives. Going from 100 to 5 must move it back, so
        // neither the handler nor the bar may keep a maximum.
        EXPECT_EQ(bar->percent(), c.percent);
        EXPECT_EQ(
            (c.target == Mouse ? dialog->dongleProgressText : dialog->mouseProgressText)->text(),
            otherBefore);
    }
}

TEST_F(DialogTest, ResultBoxesCarryTheRowsTexts) {
    struct Case {
        uintptr_t result;
        intptr_t target;
        const char* text;
    } cases[] = {
        {kUpdateSucceeded, Mouse, "Your mouse has been successfully updated."},
        {kUpdateSucceeded, Dongle, "Your dongle has been successfully updated."},
        {kUpdateFailed, Mouse, "Mouse update failed."},
        {3, Dongle, "Dongle update failed."},  // anything but 1 is a failure
    };
    for (const Case& c : cases) {
        // The record is cleared for each case, so that the count of one further down refers to
        // this result alone.
        closer.boxes.clear();
        showRow(static_cast<uint8_t>(c.target));  // a DCDU device: the row announces its version
        // The worker is marked as having written before the result is posted, the state in which a
        // success has a version to wait for.
        markWritten(worker(static_cast<uint8_t>(c.target)), static_cast<uint8_t>(c.target));
        post(WM_UPDATE_RESULT, c.result, c.target);
        if (c.result == kUpdateSucceeded) {
            // A success is one once the device runs the announced version.
            settle();
            EXPECT_TRUE(closer.boxes.empty());
            // The report has family 1, like the one from showRow, and carries the version
            // announced for that family. It is this report, not the result message, that brings up
            // the success box.
            postReport(*dialog, worker(static_cast<uint8_t>(c.target)),
                       static_cast<uint8_t>(c.target), 1, 0,
                       c.target == Mouse ? newVersionMouseDcdu : newVersionDongleDcdu, 1);
        }
        ASSERT_TRUE(waitUntil([&] { return !closer.boxes.empty(); }));
        // Waiting on after the first box gives a second one time to appear; without it the count
        // of one would be checked too early to prove anything.
        settle();
        ASSERT_EQ(closer.boxes.size(), 1u);
        EXPECT_EQ(closer.boxes[0].caption, QStringLiteral("Firmware Updater"));
        EXPECT_EQ(closer.boxes[0].text, QString::fromUtf8(c.text));
    }
}

TEST_F(DialogTest, PermissionAndDescriptionBoxes) {
    const QString permission = QStringLiteral(
        "Your device was found but cannot be opened without permission.\r\nInstall the udev rule "
        "/usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and replug the device.");
    // One at a time: a box opened while another is open would stack on it.
    post(WM_ACCESS_DENIED, Mouse, 0);
    ASSERT_TRUE(waitUntil([&] { return closer.boxes.size() == 1; }));
    // The dongle's refusal adds no box, since both targets share the one permission box per run.
    post(WM_ACCESS_DENIED, Dongle, 0);
    settle();
    // The description box is independent of that limit: it still appears after the permission box
    // has been shown.
    post(WM_DESCRIPTION_FAILED, Dongle, 0);
    ASSERT_TRUE(waitUntil([&] { return closer.boxes.size() == 2; }));
    post(WM_ACCESS_DENIED, Mouse, 0);
    settle();
    ASSERT_EQ(closer.boxes.size(), 2u) << "the permission box shows once per run";
    EXPECT_EQ(closer.boxes[0].caption, QStringLiteral("Firmware Updater"));
    EXPECT_EQ(closer.boxes[0].text, permission);
    EXPECT_EQ(closer.boxes[1].caption, QStringLiteral("Error!"));
    EXPECT_EQ(closer.boxes[1].text, QStringLiteral("GetDeviceDescription failed"));
}

TEST_F(DialogTest, ARefusedDeviceBesideAWorkingOneShowsThePermissionBoxOnce) {
    // The mouse worker found only a device it may not open; the dongle works.
    postReport(*dialog, dialog->mouseWorker, Mouse, 0, 0, 0, 1, /*accessDenied=*/1);
    // Nothing visible is expected here, so there is no condition to wait for; the pause gives a
    // premature box time to show up.
    settle();
    EXPECT_TRUE(closer.boxes.empty()) << "no box before the other target has reported";
    postReport(*dialog, dialog->dongleWorker, Dongle, 1, 0, 0x0120, 0);
    ASSERT_TRUE(waitUntil([&] { return closer.boxes.size() == 1; }));
    EXPECT_EQ(closer.boxes[0].caption, QStringLiteral("Firmware Updater"));
    EXPECT_TRUE(closer.boxes[0].text.startsWith(
        QStringLiteral("Your device was found but cannot be opened without permission.")));
    EXPECT_EQ(dialog->dongleState, CZorvikUpdaterDlg::Running);
    EXPECT_TRUE(dialog->isVisible()) << "the updater keeps running for the working device";

    // The refusal now comes from the other target and beside a device that works, which must still
    // not bring the box up a second time.
    postReport(*dialog, dialog->dongleWorker, Dongle, 1, 0, 0x0120, 0, /*accessDenied=*/1);
    settle();
    EXPECT_EQ(closer.boxes.size(), 1u) << "once per run";
}

TEST_F(DialogTest, DebugOutputIsOffByDefaultAndNamesTheHandlers) {
    // Static because a Qt message handler is a plain function pointer, so the lambda below cannot
    // capture anything. The lock is there because Qt calls the handler on whichever thread logs.
    static std::mutex linesLock;
    static QStringList lines;
    // Static storage keeps its contents when the test is repeated in one process, so it starts by
    // emptying the list.
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            // The handler receives messages of every category, and lines from Qt itself would
            // break the exact comparison at the end.
            if (QLatin1String(context.category) != QLatin1String("zorvik.debug")) return;
            std::lock_guard<std::mutex> lock(linesLock);
            lines << message;
        });
    EXPECT_FALSE(lcZorvikDebug().isDebugEnabled());
    showRow(Mouse);
    settle();
    EXPECT_TRUE(lines.isEmpty());

    // Rules are global to the process, so they are reset below, and the previous handler is put
    // back, before anything is compared. Later tests then see the default again.
    QLoggingCategory::setFilterRules(QStringLiteral("zorvik.debug.debug=true"));
    postReport(*dialog, dialog->dongleWorker, Dongle, 1, 0, 0x0120, 0);
    post(WM_UPDATE_RESULT, kUpdateFailed, 9);  // logged, then ignored
    settle();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    // The exact list also proves that the mouse report handled before the rule was set left
    // nothing behind, and that a result with the invalid target 9 is logged before it is dropped.
    EXPECT_EQ(lines, QStringList({"OnThreadCommMsg1", "OnThreadCommMsg1 1", "OnUpdateResult"}));
}

TEST_F(DialogTest, NotificationsQueuedAtCloseAreFreedNotHandled) {
    // Reports still queued when the workers are joined name freed workers;
    // they must be freed without being handed back (ASan sees either fault).
    for (int i = 0; i < 20; ++i) postReport(*dialog, dialog->mouseWorker, Mouse, 1, 0, 0x1010, 1);
    // Nothing runs the event loop between these posts and OnClose, so all of them are still queued
    // when the workers go away.
    post(WM_UPDATE_RESULT, kUpdateSucceeded, Mouse);
    dialog->OnClose();
    settle();
    // Handling even one of the twenty reports would have moved the row to Running, so Unreported
    // shows that they were dropped.
    EXPECT_EQ(dialog->mouseState, CZorvikUpdaterDlg::Unreported);
    EXPECT_TRUE(closer.boxes.empty());
    // Posts after the close reach no one.
    dialog.reset();
}

// --- the look ---

// The lettering's colour is the brightest pixel of the button: antialiased
// edges only blend it with the face.
int lettering(QWidget* button) {
    // Renders the widget afresh rather than reading the screen, so the result reflects the
    // button's state at the moment of the call.
    const QImage image = button->grab().toImage();
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            brightest = std::max(brightest, qGray(image.pixel(x, y)));
    return brightest;
}

TEST_F(DialogTest, ButtonLetteringFollowsHoverAndEnabledState) {
    showRow(Mouse);
    showRow(Dongle);
    CColorButton* button = dialog->updateMouseButton;
    // The opposite corners lie outside the lettering, so they show the bare face and would reveal
    // a frame or a gradient.
    const QImage resting = button->grab().toImage();
    EXPECT_EQ(resting.pixelColor(0, 0), kFace);
    EXPECT_EQ(resting.pixelColor(resting.width() - 1, resting.height() - 1), kFace);
    EXPECT_GT(countPixels(resting, kWhite), 0);
    EXPECT_EQ(lettering(button), 255);

    QTest::mouseMove(button, button->rect().center());
    // Hover reaches the button through events, so the colour is polled for up to five seconds
    // instead of being read once.
    ASSERT_TRUE(waitUntil([&] { return lettering(button) == 150; }, 5000));
    EXPECT_EQ(button->mouseOutside, 0);
    EXPECT_GT(countPixels(button->grab().toImage(), kGrey), 0);

    // A point clear of all controls: with the 7 x 14 base units the lowest bar ends at y = 317 and
    // the bars begin at x = 39, while the dialog is 343 high.
    QTest::mouseMove(dialog.get(), QPoint(5, 330));
    ASSERT_TRUE(waitUntil([&] { return lettering(button) == 255; }, 5000));
    EXPECT_EQ(button->mouseOutside, 1);

    // Disabled wins over hover: the lettering has to stay grey while the mouse is over the button,
    // and after it has left, when an enabled button would turn white again.
    button->setEnabled(false);
    EXPECT_EQ(lettering(button), 150);
    QTest::mouseMove(button, button->rect().center());
    QTest::qWait(50);
    EXPECT_EQ(lettering(button), 150);
    QTest::mouseMove(dialog.get(), QPoint(5, 330));
    QTest::qWait(50);
    EXPECT_EQ(lettering(button), 150);

    // Pressed and focused look exactly like resting.
    CColorButton* other = dialog->updateDongleButton;
    // The whole image is compared, so a focus rectangle or a shifted, pressed caption fails even
    // if the colours are right.
    const QImage before = other->grab().toImage();
    other->setFocus();
    other->setDown(true);
    EXPECT_EQ(other->grab().toImage(), before);
    other->setDown(false);
}

TEST_F(DialogTest, LabelsArePaintedLightOnBlackAndTheWarningRedOnTheDialog) {
    showRow(Mouse);
    post(WM_UPDATE_PROGRESS, Mouse, 42);
    // A report does not show the warning, so the test shows it itself to have it painted.
    dialog->warning->show();
    settle();
    // The dialog is grabbed as a whole and the labels are cut out of it, so that what is checked
    // includes the background the dialog paints behind them.
    const QImage image = dialog->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));

    for (StaticText* label : {dialog->mouseTitle, dialog->mouseCurrentVersion,
                              dialog->mouseNewVersion, dialog->mouseProgressText}) {
        const QImage part = image.copy(label->geometry());
        EXPECT_GT(countPixels(part, kLabelText), 5) << label->text().toStdString();
        // Light lettering on black, and nothing else but the blend of the two.
        EXPECT_EQ(part.pixelColor(part.width() - 1, part.height() - 1), QColor(Qt::black));
        EXPECT_EQ(countPixels(part, kWhite), 0);
    }
    const QImage warning = image.copy(dialog->warning->geometry());
    EXPECT_GT(countPixels(warning, kRed), 50);
    EXPECT_EQ(warning.pixelColor(0, warning.height() - 1), QColor(Qt::black));
    // The text fits its label: no red on the label's right edge column.
    int redOnEdge = 0;
    // The background is black with a red channel of 0, so even a faint antialiased trace of a
    // letter in the last column counts here.
    for (int y = 0; y < warning.height(); ++y)
        redOnEdge += warning.pixelColor(warning.width() - 1, y).red() > 0;
    EXPECT_EQ(redOnEdge, 0);
}

TEST_F(DialogTest, LongTextIsCutAtTheLabelsRightEdge) {
    showRow(Mouse);
    dialog->mouseTitle->setText(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMM"));
    settle();
    // QRect::right() is the last column inside the label, hence the + 1 and - 1 below. With 7 x 14
    // base units the label covers columns 39 to 88 and its neighbour starts at 103, which leaves a
    // gap of 14 columns.
    const QRect label = dialog->mouseTitle->geometry();
    const QImage image = dialog->grab().toImage();
    // Between the title and the current version there is only background.
    const QImage gap =
        image.copy(QRect(label.right() + 1, label.top(),
                         dialog->mouseCurrentVersion->x() - label.right() - 1, label.height()));
    EXPECT_EQ(countPixels(gap, QColor(Qt::black)), gap.width() * gap.height());
}

TEST_F(DialogTest, MinimisedTheDialogShowsItsIconCentred) {
    // The same spot is sampled first in the normal state, where it must be black, so that the red
    // found later can only come from the minimised painting.
    const QPoint centre(dialog->width() / 2, dialog->height() / 2);
    EXPECT_EQ(dialog->grab().toImage().pixelColor(centre), QColor(Qt::black));
    dialog->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(dialog->isMinimized());
    const QImage image = dialog->grab().toImage();
    // The icon's red arrow sits in the middle of its tile.
    const QImage middle = image.copy(QRect(centre - QPoint(16, 16), QSize(32, 32)));
    int reddish = 0;
    for (int y = 0; y < middle.height(); ++y)
        for (int x = 0; x < middle.width(); ++x) {
            const QColor c = middle.pixelColor(x, y);
            // A loose threshold rather than one exact colour, as scaling and antialiasing blend
            // the arrow's edges.
            reddish += c.red() > 150 && c.green() < 80;
        }
    EXPECT_GT(reddish, 10);
    dialog->setWindowState(Qt::WindowNoState);
}

// --- accessibility ---

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // The marker differs from an empty name, so a widget without an accessible interface fails the
    // comparison instead of passing as one with no text.
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

TEST_F(DialogTest, EveryControlExposesItsCurrentText) {
    showRow(Mouse);
    showRow(Dongle, 0x0120, 0);
    post(WM_UPDATE_PROGRESS, Dongle, 37);
    dialog->warning->show();
    settle();
    for (StaticText* label :
         {dialog->mouseTitle, dialog->dongleTitle, dialog->mouseCurrentVersion,
          dialog->mouseNewVersion, dialog->dongleCurrentVersion, dialog->dongleNewVersion,
          dialog->warning, dialog->mouseProgressText, dialog->dongleProgressText})
        EXPECT_EQ(accessibleName(label), label->text());
    for (CColorButton* button :
         {dialog->updateMouseButton, dialog->updateDongleButton, dialog->refreshButton})
        EXPECT_EQ(accessibleName(button), button->text());
    // A bar is named after its row; the per cent is its value.
    EXPECT_EQ(accessibleName(dialog->dongleProgress),
              QStringLiteral("Progress of the dongle update"));
    EXPECT_EQ(accessibleName(dialog->mouseProgress), QStringLiteral("Progress of the mouse update"));
    // The value is read through the accessibility interface, not from the bar itself: 37 has to
    // arrive where a screen reader would ask for it.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(dialog->dongleProgress);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 37);
    EXPECT_EQ(accessibleName(dialog.get()), QStringLiteral("Zorvik Mouse - Firmware Updater"));

    QString boxName, boxDescription, labelText;
    // The box is inspected while it is open and only strings are kept, because its accessible
    // objects do not outlive it.
    closer.onBox = [&](QMessageBox& box) {
        boxName = accessibleName(&box);
        // The lookup can give null; the description then stays empty and the loop below does not
        // run, so it is the label's text that proves the box was really read.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
        boxDescription = iface ? iface->text(QAccessible::Description) : QString();
        // A screen reader reads the box's label among its children.
        for (int i = 0; iface && i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            if (child && child->role() == QAccessible::StaticText &&
                child->text(QAccessible::Name) == box.text())
                labelText = child->text(QAccessible::Name);
        }
    };
    // A failure is posted because its box appears at once, while a success would first wait for
    // the device to report its new version.
    post(WM_UPDATE_RESULT, kUpdateFailed, Mouse);
    ASSERT_TRUE(waitUntil([&] { return !closer.boxes.empty(); }));
    EXPECT_EQ(boxName, QStringLiteral("Firmware Updater"));
    // The text is read once, from the box's label: no description repeats it.
    EXPECT_EQ(boxDescription, QString());
    EXPECT_EQ(labelText, QStringLiteral("Mouse update failed."));
}

// A screen reader hears which versions an Update button is about, and which
// row a progress bar belongs to; the labels are tied to their row's button.
TEST_F(DialogTest, UpdateButtonsDescribeTheirRowsVersionsAsTheRowsChange) {
    // The expected texts are built from the program's own version constants, so a new firmware
    // release does not break this test. Which constant applies depends on the family reported: 1
    // for this mouse, 0 for the dongle.
    const QString mouseNew = QString::asprintf("New Firmware Version:%04X", newVersionMouseDcdu);
    const QString dongleNew = QString::asprintf("New Firmware Version:%04X", newVersion23dg);
    const auto description = [](QWidget* widget) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        return iface ? iface->text(QAccessible::Description) : QStringLiteral("<none>");
    };
    showRow(Mouse, 0x1010, 1);
    showRow(Dongle, 0x0120, 0);
    EXPECT_EQ(description(dialog->updateMouseButton),
              QStringLiteral("Mouse, Current Firmware Version:1010, ") + mouseNew);
    EXPECT_EQ(description(dialog->updateDongleButton),
              QStringLiteral("Dongle, Current Firmware Version:0120, ") + dongleNew);

    // The mouse restarts in its bootloader, then comes back with new firmware.
    postReport(*dialog, worker(Mouse), Mouse, 1, 1, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return state(Mouse) == CZorvikUpdaterDlg::Bootloader; }));
    EXPECT_EQ(description(dialog->updateMouseButton),
              QStringLiteral("Mouse, In Bootloader, ") + mouseNew);
    // Here the wait inside showRow is meaningful: the row is in Bootloader, so Running can only
    // come from this report.
    showRow(Mouse, 0x1016, 1);
    EXPECT_EQ(description(dialog->updateMouseButton),
              QStringLiteral("Mouse, Current Firmware Version:1016, ") + mouseNew);

    for (CColorButton* button : {dialog->updateMouseButton, dialog->updateDongleButton}) {
        const bool mouse = button == dialog->updateMouseButton;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(iface, nullptr);
        std::vector<QObject*> labels;
        // Each relation pairs an interface with its kind; the underlying objects are collected so
        // that they can be compared with the dialog's labels by address.
        for (const auto& relation : iface->relations(QAccessible::Label))
            labels.push_back(relation.first->object());
        const std::vector<QObject*> expected =
            mouse ? std::vector<QObject*>{dialog->mouseTitle, dialog->mouseCurrentVersion,
                                          dialog->mouseNewVersion}
                  : std::vector<QObject*>{dialog->dongleTitle, dialog->dongleCurrentVersion,
                                          dialog->dongleNewVersion};
        for (QObject* label : expected)
            EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end())
                << (mouse ? "mouse " : "dongle ")
                << label->property("text").toString().toStdString();
        // With each expected label already found, equal sizes rule out extra ones, such as a label
        // of the other row.
        EXPECT_EQ(labels.size(), expected.size());
    }
}

}  // namespace

namespace {

// The locale variables as a user's session sets them, for one test; the
// previous values come back afterwards.
class LocaleEnvironment {
public:
    // Clears all four variables before setting the given ones, so nothing from the surrounding
    // session shows through. Only these four are restored, so a caller must not pass any other
    // name.
    explicit LocaleEnvironment(std::initializer_list<std::pair<const char*, const char*>> set) {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            // An unset variable and one set to an empty string both read as an empty array; the
            // flag keeps them apart, so that the destructor can unset the one and write back the
            // other.
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        for (const auto& [name, value] : set) qputenv(name, value);
    }
    ~LocaleEnvironment() {
        for (const Saved& s : saved_) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        // Kept as a bare pointer, which is fine because the names come from string literals in the
        // constructor.
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

// A dialog made while the updater's translators are installed, with a
// running mouse reported to it.
struct TranslatedDialog {
    // The texts are fetched as the dialog is made, so the translators must be installed before
    // this object is constructed.
    TranslatedDialog() {
        dialog.Create();
        closer.dialog = &dialog;
        postReport(dialog, dialog.mouseWorker, Mouse, 1, 0, 0x1010, 1);
        // A fatal assertion cannot be used in a constructor because it returns a value-less return
        // from the enclosing function, so a failed wait is only recorded and the test goes on.
        EXPECT_TRUE(waitUntil([&] { return dialog.mouseState == CZorvikUpdaterDlg::Running; }));
    }
    // Stops the workers while the dialog is still whole; the members are then destroyed in reverse
    // order, the dialog first and the closer after it.
    ~TranslatedDialog() { dialog.OnClose(); }
    BoxCloser closer;
    CZorvikUpdaterDlg dialog{idleWorkers()};
};

}  // namespace

TEST(DialogLanguage, GermanWhileItsTranslatorsAreInstalledEnglishAfter) {
    {
        // LANG names English and LANGUAGE German, so a German result shows that LANGUAGE takes
        // precedence. The three objects of this block are destroyed in reverse: the dialog, the
        // translators, and last the environment.
        const LocaleEnvironment german({{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de"}});
        const control::Translations translations;
        ASSERT_TRUE(translations.language().startsWith(QLatin1String("de")));
        TranslatedDialog shown;
        EXPECT_EQ(shown.dialog.updateMouseButton->text(), QStringLiteral("Maus aktualisieren"));
        EXPECT_EQ(shown.dialog.windowTitle(), QStringLiteral("Zorvik-Maus - Firmware-Updater"));
        // A format the report fills in: its %04X survives the translation.
        EXPECT_EQ(shown.dialog.mouseCurrentVersion->text(),
                  QStringLiteral("Aktuelle Firmware-Version: 1010"));
    }
    // Made after the translators are gone, so any German text here would mean that they had stayed
    // installed or that a text had been kept from the first dialog.
    const TranslatedDialog english;
    EXPECT_EQ(english.dialog.updateMouseButton->text(), QStringLiteral("Update Mouse"));
    EXPECT_EQ(english.dialog.windowTitle(), QStringLiteral("Zorvik Mouse - Firmware Updater"));
    EXPECT_EQ(english.dialog.mouseCurrentVersion->text(),
              QStringLiteral("Current Firmware Version:1010"));
}

namespace {

// The red warning's drawn extent in its box: the gaps to the box's left and
// right edges.
struct Gaps {
    // -1 on both sides means that no red was found, which the caller checks before comparing the
    // gaps.
    int left = -1;
    int right = -1;
};

Gaps warningGaps(CZorvikUpdaterDlg& dialog) {
    const QImage image = dialog.grab(dialog.warning->geometry()).toImage();
    // The start values lie outside the image on opposite sides, so the first red pixel sets both
    // ends and an untouched last tells that there was none.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Dark antialiased edges fall below the threshold, so the measured extent can be
            // slightly narrower than the text; the callers allow for a few pixels.
            if (c.red() > 120 && c.green() < 60 && c.blue() < 60) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    if (last < 0) return {};
    // Both gaps count whole columns: in a box 434 wide with red from column 100 to 333 the left
    // gap is 100 and the right one 434 - 1 - 333 = 100, which is centred.
    return {first, image.width() - 1 - last};
}

}  // namespace

// The warning sits in the window's middle in every language in which it is
// shorter than its box, except English, which keeps its left edge; and each
// message box is wide enough for a window manager to show its caption whole.
TEST(DialogLanguage, WarningCentredWhereShorterAndBoxesShowTheirCaptionsWhole) {
    // An empty language is English.
    for (const char* language : {"", "de", "fr", "es", "pt_BR", "ja", "zh_CN"}) {
        SCOPED_TRACE(*language ? language : "English");
        // Left empty for English, so that no translators are installed at all. It is declared
        // before the dialog so that it outlives it.
        std::optional<control::Translations> translations;
        if (*language) {
            translations.emplace(QStringList{QString::fromUtf8(language)});
            ASSERT_FALSE(translations->language().isEmpty());
        }
        TranslatedDialog shown;
        CZorvikUpdaterDlg& dialog = shown.dialog;
        dialog.warning->show();
        QTest::qWait(20);
        const Gaps gaps = warningGaps(dialog);
        // Guards the comparisons below: without any red both gaps would be -1, and their
        // difference of 0 would pass as centred.
        ASSERT_GE(gaps.left, 0);
        const qreal textWidth =
            QFontMetricsF(dialog.warning->font()).horizontalAdvance(dialog.warning->text());
        if (!*language) {
            // English starts at the box's left edge. The large gap on the right confirms that the
            // text really is shorter than its box, so that it is not centred by accident.
            EXPECT_LE(gaps.left, 3);
            EXPECT_GT(gaps.right, 20);
        } else if (textWidth < dialog.warning->width()) {
            // A language whose text fills the box or is wider is not checked, because there is no
            // spare room to divide.
            EXPECT_LE(std::abs(gaps.left - gaps.right), 3) << gaps.left << " " << gaps.right;
        }

        // The result boxes: the caption in a bold title font, beside the
        // title bar's icon and its close box at least.
        std::vector<std::pair<QString, int>> seen;
        shown.closer.onBox = [&](QMessageBox& box) {
            seen.emplace_back(box.windowTitle(), box.width());
        };
        // Handed to the dialog directly instead of being posted. The second message follows only
        // after the first box has been seen, so the two boxes do not stack.
        dialog.receive(PostedMessage{WM_UPDATE_RESULT, kUpdateFailed, Mouse});
        ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
        dialog.receive(PostedMessage{WM_DESCRIPTION_FAILED, 0, 0});
        ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
        QFont bold = QApplication::font();
        bold.setBold(true);
        // An allowance for the icon and the close box in terms of the font: with a height of 15
        // pixels it adds 60 to the width of the bold caption.
        const int titleBarItems = 4 * QFontMetrics(QApplication::font()).height();
        for (const auto& [caption, width] : seen)
            EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(caption) + titleBarItems)
                << caption.toStdString();
    }
}
