// The dialog on a screen of device pixel ratio 2 (this binary runs with
// QT_SCALE_FACTOR=2): the same layout in device-independent pixels, the logo
// drawn from its 2x drawing instead of blown up from the 1x one.
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <cstdlib>

#include "app/dialog_units.h"
#include "tests/app/gui/gui_support.h"

namespace {

const QSize kLogoSize(250, 92);  // device-independent pixels
const QString kLogo1x = QStringLiteral(":/zorvik/logo-137.png");
const QString kLogo2x = QStringLiteral(":/zorvik/logo-137@2x.png");

class HiDpiDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the scale the checks below would test the 1x dialog.
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
        dialog = std::make_unique<CZorvikUpdaterDlg>(idleWorkers());
        dialog->Create();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override {
        if (dialog) dialog->OnClose();
        dialog.reset();
    }

    BoxCloser closer;
    std::unique_ptr<CZorvikUpdaterDlg> dialog;
};

TEST_F(HiDpiDialogTest, LayoutKeepsItsDeviceIndependentPixels) {
    // The figures of the ratio 1 layout (dialog_test.cpp).
    const DialogBaseUnits base = dialog->baseUnits();
    EXPECT_EQ(base.x, 7);
    EXPECT_EQ(base.y, 14);
    EXPECT_EQ(dialog->size(), QSize(875, 343));
    ASSERT_NE(dialog->picture, nullptr);
    EXPECT_EQ(dialog->picture->geometry(),
              QRect(MapDialogRect(QRect(186, 0, 76, 26), base).topLeft(), kLogoSize));
}

TEST_F(HiDpiDialogTest, LogoIsDrawnFromTheTwoTimesDrawing) {
    const QPixmap shown = dialog->picture->pixmap();
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_EQ(shown.size(), kLogoSize * 2);
    EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(kLogoSize));

    // What reaches the screen: every device pixel of the 2x drawing.
    const QImage grabbed = dialog->picture->grab().toImage();
    EXPECT_EQ(grabbed.size(), kLogoSize * 2);
    EXPECT_EQ(grabbed.devicePixelRatio(), 2.0);
    EXPECT_EQ(differingPixels(grabbed, QImage(kLogo2x)), 0);
}

// The 2x drawing is the 1x design at twice the resolution: brought down to
// 1x it matches the 1x drawing closely, yet it is no enlargement of it (or
// the grab above could not tell a sharp logo from a blurred one).
TEST(HiDpiLogo, TwoTimesDrawingIsTheOneTimesDesignWithItsOwnDetail) {
    const QImage one = QImage(kLogo1x).convertToFormat(QImage::Format_RGB32);
    const QImage two = QImage(kLogo2x).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(one.size(), kLogoSize);
    ASSERT_EQ(two.size(), kLogoSize * 2);

    const QImage reduced = two.scaled(kLogoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long total = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = reduced.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                     std::abs(qBlue(a) - qBlue(b));
        }
    const double meanPerChannel = double(total) / (one.width() * one.height() * 3);
    EXPECT_LT(meanPerChannel, 4.0) << "the 2x drawing is not the 1x design";

    for (Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
        const QImage enlarged = one.scaled(kLogoSize * 2, Qt::IgnoreAspectRatio, mode);
        EXPECT_GT(differingPixels(enlarged, two), 1000) << "mode " << mode;
    }
}

}  // namespace
