// Every text of the dialog shown whole, in English, German, Japanese and a
// pseudo-language 40 % longer than English (pseudo_locale.h): in each state
// the dialog can be in, no label or button cuts its text, no two controls
// overlap and all lie inside the dialog, and the message boxes show their
// whole text. Built into gui_tests (ratio 1) and gui_hidpi_tests (ratio 2),
// where fonts are measured at another resolution.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/color_button.h"
#include "app/static_text.h"
#include "control/texts.h"
#include "control/translations.h"
#include "tests/app/gui/gui_support.h"
#include "tests/app/gui/pseudo_locale.h"

namespace {

#ifdef ZORVIK_GUI_SCALE_FACTOR
constexpr qreal kRatio = 2.0;
#else
constexpr qreal kRatio = 1.0;
#endif

enum class Language { English, German, Japanese, Pseudo };

struct LanguageCase {
    const char* name;
    Language language;
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.name;
}

const LanguageCase kLanguages[] = {
    {"English", Language::English},
    {"German", Language::German},
    {"Japanese", Language::Japanese},
    {"Pseudo", Language::Pseudo},
};

// The translators of a language, installed while this lives.
struct InstalledLanguage {
    explicit InstalledLanguage(Language language) {
        if (language == Language::German) real.emplace(QStringList{QStringLiteral("de")});
        if (language == Language::Japanese) real.emplace(QStringList{QStringLiteral("ja")});
        if (language == Language::Pseudo) pseudo.emplace();
    }
    std::optional<control::Translations> real;
    std::optional<PseudoLocale> pseudo;
};

// Lists two devices of its target, as with two mice plugged in: the dialog
// refuses to update either.
class TwoDeviceWorker : public IdleWorker {
public:
    TwoDeviceWorker(NotifyWindow window, UpdateTarget target)
        : IdleWorker(std::move(window), target) {
        std::lock_guard<std::mutex> lock(foundDevicesLock);
        foundDevices.push_back(std::make_unique<FoundDevice>());
        foundDevices.push_back(std::make_unique<FoundDevice>());
    }
};

CZorvikUpdaterDlg::WorkerFactory twoDeviceWorkers() {
    return [](NotifyWindow window, UpdateTarget target) -> IAPThread* {
        return new TwoDeviceWorker(std::move(window), target);
    };
}

std::string describe(const QWidget* control) {
    const int id = CZorvikUpdaterDlg::GetDlgCtrlID(control);
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(control)) text = label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) text = button->text();
    return QStringLiteral("%1 \"%2\"").arg(id).arg(text).toStdString();
}

// The room a text needs from the top-left corner of `room`, as the label
// paints it (broken at words only where it wraps). Lines count at the font's
// cell height, by which the dialog chose the warning's font.
QSize needed(const QLabel& label, const QRect& room, bool wraps) {
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wraps ? Qt::TextWordWrap : 0);
    const QFontMetrics metrics(label.font());
    const QRect text = metrics.boundingRect(room, flags, label.text());
    const int lines = qRound(text.height() / QFontMetricsF(label.font()).height());
    return QSize(text.width(), lines * metrics.height());
}

// Public: the tables of cases below drive the dialog through it.
class DialogTextFit : public ::testing::TestWithParam<LanguageCase> {
public:
    void SetUp() override {
        ASSERT_EQ(qApp->devicePixelRatio(), kRatio);
        {
            // The English layout: the template's.
            CZorvikUpdaterDlg english(idleWorkers());
            english.Create();
            englishSize = english.size();
            for (QWidget* child :
                 english.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (const int id = CZorvikUpdaterDlg::GetDlgCtrlID(child))
                    englishGeometry[id] = child->geometry();
            english.OnClose();
        }
        language.emplace(GetParam().language);
        if (GetParam().language == Language::German) {
            ASSERT_TRUE(language->real->language().startsWith(QLatin1String("de")));
        }
        if (GetParam().language == Language::Japanese) {
            ASSERT_TRUE(language->real->language().startsWith(QLatin1String("ja")));
            // Without a font of its script, Japanese would be measured as
            // empty boxes: the check would prove nothing.
            if (!QFontDatabase::families(QFontDatabase::Japanese).size())
                GTEST_SKIP() << "no font with Japanese glyphs (fonts-ipafont-gothic)";
        }
    }
    void TearDown() override {
        closeDialog();
        language.reset();
    }

    void makeDialog() {
        closeDialog();
        dialog = std::make_unique<CZorvikUpdaterDlg>(twoDeviceWorkers());
        dialog->Create();
        closer.dialog = dialog.get();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void closeDialog() {
        if (dialog) dialog->OnClose();
        dialog.reset();
    }

    void showRow(uint8_t target, uint16_t version, uint8_t dcduFamily, uint8_t inBootloader = 0) {
        postReport(*dialog, target == Mouse ? dialog->mouseWorker : dialog->dongleWorker, target, 1,
                   inBootloader, version, dcduFamily);
        const uint8_t wanted =
            inBootloader ? CZorvikUpdaterDlg::Bootloader : CZorvikUpdaterDlg::Running;
        ASSERT_TRUE(waitUntil([&] {
            return (target == Mouse ? dialog->mouseState : dialog->dongleState) == wanted;
        }));
    }
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        ASSERT_TRUE(dialog->notifyWindow().post(message, wParam, lParam));
    }

    // Every visible control shows its whole text, lies inside the dialog and
    // overlaps no other.
    void expectWhole(const char* state) {
        SCOPED_TRACE(state);
        QTest::qWait(50);
        std::vector<QWidget*> shown;
        for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child->isVisible()) shown.push_back(child);
        ASSERT_FALSE(shown.empty());
        for (QWidget* control : shown) {
            const std::string name = describe(control);
            EXPECT_TRUE(dialog->rect().contains(control->geometry()))
                << name << " at " << ::testing::PrintToString(control->geometry())
                << " leaves the dialog of " << ::testing::PrintToString(dialog->size());
            const QRect room = control->contentsRect();
            if (auto* label = qobject_cast<StaticText*>(control)) {
                const QSize text = needed(*label, room, label == dialog->warning);
                EXPECT_LE(text.width(), room.width()) << name;
                EXPECT_LE(text.height(), room.height()) << name;
            } else if (auto* button = qobject_cast<CColorButton*>(control)) {
                // Inside its one-pixel outline.
                const QFontMetrics metrics(button->font());
                EXPECT_LE(metrics.horizontalAdvance(button->text()), room.width() - 2) << name;
                EXPECT_LE(metrics.height(), room.height() - 2) << name;
            }
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << describe(shown[i]) << " at "
                    << ::testing::PrintToString(shown[i]->geometry()) << " overlaps "
                    << describe(shown[j]) << " at "
                    << ::testing::PrintToString(shown[j]->geometry());
    }

    std::optional<InstalledLanguage> language;
    QSize englishSize;
    std::map<int, QRect> englishGeometry;
    BoxCloser closer;
    std::unique_ptr<CZorvikUpdaterDlg> dialog;
};

TEST_P(DialogTextFit, EveryStateShowsItsTextsWhole) {
    makeDialog();
    expectWhole("start");
    // Letters, wider than digits in the dialog's font.
    showRow(Mouse, 0xABCD, 1);
    showRow(Dongle, 0x0120, 0);
    expectWhole("rows with versions");
    showRow(Mouse, 0, 1, 1);
    showRow(Dongle, 0, 0, 1);
    expectWhole("both rows in their bootloaders");
    showRow(Mouse, 0x1016, 1);
    showRow(Dongle, 0x0125, 0);
    for (int percent : {0, 57, 100}) {
        post(WM_UPDATE_PROGRESS, Mouse, percent);
        post(WM_UPDATE_PROGRESS, Dongle, percent);
        const std::string state = "progress at " + std::to_string(percent) + " %";
        expectWhole(state.c_str());
    }
    dialog->warning->show();
    expectWhole("warning shown");
    EXPECT_TRUE(closer.boxes.empty());
}

// Wider, never narrower; the rows, the button column and the full-width
// progress bars keep their shape.
TEST_P(DialogTextFit, WideningKeepsTheTemplatesShape) {
    makeDialog();
    EXPECT_EQ(dialog->height(), englishSize.height());
    EXPECT_GE(dialog->width(), englishSize.width());
    if (GetParam().language == Language::Pseudo) {
        EXPECT_GT(dialog->width(), englishSize.width());
    }
    for (const auto& [id, english] : englishGeometry) {
        const QRect now = dialog->GetDlgItem(id)->geometry();
        EXPECT_EQ(now.top(), english.top()) << id;
        EXPECT_EQ(now.height(), english.height()) << id;
        EXPECT_GE(now.left(), english.left()) << id;
        if (id != IDC_STATIC) {
            EXPECT_GE(now.width(), english.width()) << id;
        }
    }
    const QRect button = dialog->updateMouseButton->geometry();
    for (QWidget* other : {static_cast<QWidget*>(dialog->updateDongleButton),
                           static_cast<QWidget*>(dialog->refreshButton)}) {
        EXPECT_EQ(other->x(), button.x());
        EXPECT_EQ(other->width(), button.width());
    }
    for (QWidget* bar : {static_cast<QWidget*>(dialog->mouseProgress),
                         static_cast<QWidget*>(dialog->dongleProgress)}) {
        EXPECT_EQ(bar->x(), englishGeometry[IDC_MOUSE_PROGRESS].x());
        EXPECT_EQ(bar->geometry().right(), button.right());
    }
    // Beside each other, in their template order.
    EXPECT_LT(dialog->mouseTitle->geometry().right(), dialog->mouseCurrentVersion->x());
    EXPECT_LT(dialog->mouseCurrentVersion->geometry().right(), dialog->mouseNewVersion->x());
    EXPECT_LT(dialog->mouseNewVersion->geometry().right(), button.x());
    RecordProperty("dialogWidth", dialog->width());
}

// Each box of the dialog, in a dialog of its own: its text and its button whole.
struct BoxCase {
    const char* name;
    const char* text;  // the box's source text
    std::function<void(DialogTextFit&)> open;
};

const BoxCase kBoxes[] = {
    {"success", texts::kMouse.success,
     [](DialogTextFit& f) {
         f.showRow(Mouse, 0x1010, 1);
         markWritten(f.dialog->mouseWorker, Mouse);
         f.post(WM_UPDATE_RESULT, kUpdateSucceeded, Mouse);
         // A success is one once the device runs the announced version.
         postReport(*f.dialog, f.dialog->mouseWorker, Mouse, 1, 0, newVersionMouseDcdu, 1);
     }},
    {"failure", texts::kDongle.failure,
     [](DialogTextFit& f) {
         f.showRow(Dongle, 0x0120, 0);
         f.post(WM_UPDATE_RESULT, kUpdateFailed, Dongle);
     }},
    {"refusal", texts::kMouse.refusal,
     [](DialogTextFit& f) {
         f.showRow(Mouse, 0x1010, 1);
         f.dialog->updateMouseButton->click();
     }},
    {"no device", texts::kNoDevice,
     [](DialogTextFit& f) {
         postReport(*f.dialog, f.dialog->mouseWorker, Mouse, 0);
         postReport(*f.dialog, f.dialog->dongleWorker, Dongle, 0);
     }},
    {"permission", texts::kPermission,
     [](DialogTextFit& f) { f.post(WM_ACCESS_DENIED, Mouse, 0); }},
};

void expectBoxWhole(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QRect inBox(label->mapTo(&box, QPoint(0, 0)), label->size());
    EXPECT_TRUE(box.rect().contains(inBox)) << ::testing::PrintToString(inBox);
    // A wrapping label's size hint picks a width of its own: at the width it
    // got, the height it needs.
    const QSize hint = label->wordWrap() ? QSize(label->minimumSizeHint().width(),
                                                 label->heightForWidth(label->width()))
                                         : label->sizeHint();
    EXPECT_LE(hint.width(), label->width()) << label->text().toStdString();
    EXPECT_LE(hint.height(), label->height()) << label->text().toStdString();
    // Measured as the label paints it. Not by cells, as the dialog's labels:
    // lines of a fallback font (Japanese) are taller than the box font's cell.
    const QRect room = label->contentsRect();
    const int flags = Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QSize text = QFontMetrics(label->font()).boundingRect(room, flags, label->text()).size();
    EXPECT_LE(text.width(), room.width()) << label->text().toStdString();
    EXPECT_LE(text.height(), room.height()) << label->text().toStdString();
    ASSERT_FALSE(box.buttons().isEmpty());
    for (QAbstractButton* button : box.buttons()) {
        const QRect at(button->mapTo(&box, QPoint(0, 0)), button->size());
        EXPECT_TRUE(box.rect().contains(at)) << button->text().toStdString();
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        EXPECT_LE(button->sizeHint().height(), button->height()) << button->text().toStdString();
        EXPECT_FALSE(at.intersects(inBox)) << button->text().toStdString();
    }
}

TEST_P(DialogTextFit, EveryBoxShowsItsWholeText) {
    for (const BoxCase& c : kBoxes) {
        SCOPED_TRACE(c.name);
        makeDialog();
        closer.boxes.clear();
        int checked = 0;
        closer.onBox = [&checked](QMessageBox& box) {
            expectBoxWhole(box);
            ++checked;
        };
        c.open(*this);
        ASSERT_TRUE(waitUntil([&] { return checked == 1; }));
        ASSERT_EQ(closer.boxes.size(), 1u);
        EXPECT_EQ(closer.boxes[0].text, control::translated(c.text));
        closer.onBox = {};
    }
}

const auto kLanguageName = [](const ::testing::TestParamInfo<LanguageCase>& info) {
    return std::string(info.param.name);
};

#ifdef ZORVIK_GUI_SCALE_FACTOR
INSTANTIATE_TEST_SUITE_P(Ratio2, DialogTextFit, ::testing::ValuesIn(kLanguages), kLanguageName);
#else
INSTANTIATE_TEST_SUITE_P(Ratio1, DialogTextFit, ::testing::ValuesIn(kLanguages), kLanguageName);
#endif

}  // namespace
