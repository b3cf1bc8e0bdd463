/*
 * Tests the progress bar widgets, the home screen's rule for file progress, and the scan-line
 * painter. Text rules are checked through static functions, with no widget. Geometry is checked
 * through barRect, fillRect and shimmerRect on widgets sized so that the track is 480 px wide.
 * Colour is checked by rendering with renderWidget over black and sampling single pixels. The
 * scan-line band is painted straight into a transparent image, so any alpha read back comes from
 * the band alone.
 */
#include "cyber_progress_bar.h"
#include "file_progress_bar.h"
#include "home_screen.h"
#include "scan_line_painter.h"
#include "ui_test_support.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {
// The track is 480 px and the overflow margin sits on both sides. The assertion on barRect at the
// start of the fill test depends on this sum.
constexpr int barWidgetWidth = 480 + 2 * UiStyle::barOverflowSide;

// Builds a fresh bar for each call, so two renders differ only in progress and shimmer. That lets
// the shimmer test compare a dark image with a lit one.
QImage renderBar(double progress, double shimmer) {
    CyberProgressBar bar;
    bar.resize(barWidgetWidth, bar.sizeHint().height());
    bar.setProgress(progress);
    bar.setShimmer(shimmer);
    return renderWidget(bar);
}

// toPoint rounds to the nearest integer, so fractional fill edges land on a whole pixel.
QRgb pixelAt(const QImage& image, QPointF p) {
    return image.pixel(p.toPoint());
}
} // namespace

// Truncation, not rounding. 0.29 * 100 comes out just under 29 in floating point and reads "28%",
// 0.999 reads "99%", and 0.005 reads "0%".
TEST(ProgressBars, PercentageIsCutTowardZero) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0%"}, {0.29, "28%"}, {0.92, "92%"}, {0.999, "99%"}, {1.0, "100%"}, {0.005, "0%"},
    };
    for (const auto& [progress, text] : cases)
        EXPECT_EQ(CyberProgressBar::percentText(progress), QString::fromLatin1(text)) << progress;
}

TEST(ProgressBars, FileLabelHasTwoDecimalsAndScreenShowsOnlyFilesInProgress) {
    // Rounded to two decimals: 0.123456 gives 12.3456, which shows as "12.35".
    EXPECT_EQ(FileProgressBar::labelText(0.5), QStringLiteral("Dosya İndirme: 50.00%"));
    EXPECT_EQ(FileProgressBar::labelText(0.123456), QStringLiteral("Dosya İndirme: 12.35%"));
    EXPECT_EQ(FileProgressBar::labelText(1.0), QStringLiteral("Dosya İndirme: 100.00%"));
    // A finished file and no file both read 0.00 on the screen.
    EXPECT_EQ(HomeScreen::shownFileProgress(1.0), 0.0);
    EXPECT_EQ(HomeScreen::shownFileProgress(0.0), 0.0);
    // A value strictly between the two ends passes through unchanged.
    EXPECT_EQ(HomeScreen::shownFileProgress(0.5), 0.5);
}

TEST(ProgressBars, FillWidthFollowsProgressAndIsClamped) {
    CyberProgressBar bar;
    bar.resize(barWidgetWidth, bar.sizeHint().height());
    // The widths below are fractions of 480, so nothing after this holds if the track width
    // differs.
    ASSERT_DOUBLE_EQ(bar.barRect().width(), 480.0);
    // The fill is the clamped progress times 480: 0.5 gives 240, 1.7 is held at 480, and -0.2 is
    // held at 0.
    const std::pair<double, double> cases[] = {
        {0.0, 0.0}, {0.5, 240.0}, {1.0, 480.0}, {1.7, 480.0}, {-0.2, 0.0}};
    for (const auto& [progress, width] : cases) {
        bar.setProgress(progress);
        EXPECT_DOUBLE_EQ(bar.fillRect().width(), width) << progress;
    }

    // Here the track spans the whole 1000 px width, so 0.123456 yields a 123.456 px fill on a
    // track 3 px high.
    FileProgressBar file;
    file.resize(1000, file.sizeHint().height());
    file.setProgress(0.123456);
    EXPECT_NEAR(file.fillRect().width(), 123.456, 1e-9);
    EXPECT_DOUBLE_EQ(file.barRect().height(), 3.0);
}

// 0.9 sits on the boundary: only progress strictly above it turns the head green. The head is
// sampled 3 px inside the fill's right edge and the tail 4 px inside its left edge, both at
// mid-height.
TEST(ProgressBars, FillTurnsGreenAtItsHeadOnlyAboveNinetyPercent) {
    for (double progress : {0.9, 0.91}) {
        CyberProgressBar bar;
        bar.resize(barWidgetWidth, bar.sizeHint().height());
        bar.setProgress(progress);
        const QImage image = renderWidget(bar);
        const QRectF fill = bar.fillRect();
        const QRgb head = pixelAt(image, QPointF(fill.right() - 3, fill.center().y()));
        if (progress > 0.9) {
            EXPECT_GT(qGreen(head), 0xE0) << progress;
            EXPECT_LT(qBlue(head), 0x90) << progress;
            EXPECT_GT(qRed(head), 0x40) << progress;
        } else {
            EXPECT_GT(qBlue(head), 0xF0) << progress;
            EXPECT_LT(qRed(head), 0x10) << progress;
        }
        // The tail starts at the first colour either way.
        const QRgb tail = pixelAt(image, QPointF(fill.left() + 4, fill.center().y()));
        EXPECT_LT(qRed(tail), 0x10);
        EXPECT_GT(qBlue(tail), 0xC0);
    }
}

// Shimmer shows only for progress strictly inside (0.01, 0.99), so 0.005 and 0.995 fall just
// outside it. Comparing whole images means any changed pixel counts as shimmer showing.
TEST(ProgressBars, ShimmerShowsOnlyBetweenOneAndNinetyNinePercent) {
    for (double progress : {0.0, 0.005, 0.5, 0.995, 1.0}) {
        const QImage dark = renderBar(progress, 0.0);
        const QImage lit = renderBar(progress, 1.0);
        const bool inside = progress > 0.01 && progress < 0.99;
        EXPECT_EQ(CyberProgressBar::shimmerShows(progress), inside);
        EXPECT_EQ(dark != lit, inside) << progress;
        if (inside) {
            CyberProgressBar bar;
            bar.resize(barWidgetWidth, bar.sizeHint().height());
            bar.setProgress(progress);
            // Only 0.5 reaches this branch, so the fill is 240 px and the head is 28.8 px wide.
            const QRectF head = bar.shimmerRect();
            // 12 % of the fill, at its right end: the middle of the track for 0.5.
            EXPECT_NEAR(head.width(), 0.12 * 240, 1e-9);
            EXPECT_DOUBLE_EQ(head.right(), bar.fillRect().right());
            const QPointF centre = head.center();
            // At the head's centre the shimmer raises red by more than 40.
            EXPECT_GT(qRed(pixelAt(lit, centre)), qRed(pixelAt(dark, centre)) + 40);
            // Outside the head nothing changes.
            const QPointF before(head.left() - 10, centre.y());
            EXPECT_EQ(pixelAt(lit, before), pixelAt(dark, before));
        }
    }
}

// centre maps position -1..1 linearly onto 0..height: -1 gives 0, 0 gives 30, and 1 gives 60 on a
// 60 px canvas.
TEST(ProgressBars, ScanLineBandSitsOnTheEdgesAtMinusOneAndOne) {
    const QSize canvas(100, 60);
    auto paint = [&](double position) {
        QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ScanLinePainter(position).paint(painter, canvas);
        return image;
    };
    EXPECT_DOUBLE_EQ(ScanLinePainter(-1.0).centre(60), 0.0);
    EXPECT_DOUBLE_EQ(ScanLinePainter(0.0).centre(60), 30.0);
    EXPECT_DOUBLE_EQ(ScanLinePainter(1.0).centre(60), 60.0);

    const QImage top = paint(-1.0);
    EXPECT_GT(qAlpha(top.pixel(50, 1)), 0x30); // the band's bright middle on the top edge
    EXPECT_EQ(qAlpha(top.pixel(50, 20)), 0);   // nothing below its lower half
    const QImage bottom = paint(1.0);
    EXPECT_GT(qAlpha(bottom.pixel(50, 58)), 0x30);
    EXPECT_EQ(qAlpha(bottom.pixel(50, 40)), 0);
    const QImage middle = paint(0.0);
    // With the band centred, row 30 is more opaque than row 20, 10 px away from it.
    EXPECT_GT(qAlpha(middle.pixel(50, 30)), qAlpha(middle.pixel(50, 20)));

    // A repaint is asked for only when the position differs.
    EXPECT_FALSE(ScanLinePainter(0.25).shouldRepaint(ScanLinePainter(0.25)));
    EXPECT_TRUE(ScanLinePainter(0.25).shouldRepaint(ScanLinePainter(0.3)));
}
