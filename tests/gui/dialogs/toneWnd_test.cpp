/*
 * Drives the tone dialog as a user would and checks that its number fields, sliders, name, spacing
 * text and preview stay in step with its params. Each test builds a ToneWnd, sets params first
 * where it needs to, registers a callback with whenModalShows and then calls exec(), which returns
 * once the callback accepts or rejects the dialog. Checks on widgets therefore sit inside the
 * callback, and checks on the stored params come after exec(). The preview is judged by its count
 * of dark pixels, so no test depends on where a dot lies.
 */
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/toneWnd.h"
#include "gui/uiframe/numEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Most callers dereference the result at once, so the object names in the dialog must stay as the
// tests spell them.
template <typename W> W *child(QWidget &w, const char *name) {
    return w.findChild<W *>(QString::fromUtf8(name));
}

// Dark pixels of the preview: the dots of the tone.
int inkPixels(const ToneWnd &dlg) {
    // The cast lets surface() be called through a const dialog; the loop only reads the image.
    const QImage &img = const_cast<DibDC32 &>(dlg.preview()).surface();
    int n = 0;
    // The comparison adds 1 for a grey level of 0 to 127 and 0 from 128 up, so a white preview
    // counts 0.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

TEST(ToneWndTest, SliderMovesItsNumberTheSpacingAndTheName) {
    guiTestApp();
    ToneWnd dlg(nullptr);
    whenModalShows<ToneWnd>([](ToneWnd *d) {
        // The expected spacings agree with dpi over lines: 300 / 30 is 10.0 here, and 300 / 60 is
        // 5.0 once the slider stands at 60.
        EXPECT_EQ(d->spacingText(), QStringLiteral("線間隔：10.0"));
        EXPECT_EQ(child<QLineEdit>(*d, "description")->text(),
                  QStringLiteral("円(網) 30L 10% 0D 5, 300dpi"));
        const int before = inkPixels(*d);
        EXPECT_GT(before, 0);
        child<QSlider>(*d, "linesSlider")->setValue(60);
        EXPECT_EQ(child<NumEdit>(*d, "lines")->text(), QStringLiteral("60"));
        EXPECT_EQ(child<QLabel>(*d, "spacing")->text(), QStringLiteral("線間隔： 5.0"));
        // Typing a name and then moving a slider replaces the typed name.
        child<QLineEdit>(*d, "description")->setText("mine");
        // QLineEdit::setText does not emit textEdited, the signal of a user's typing, so the name
        // is put into params by hand as well.
        d->params.text = "mine";
        // The reverse of the lines check: here the number field is written and its slider has to
        // follow.
        child<NumEdit>(*d, "density")->setText(QStringLiteral("40"));
        EXPECT_EQ(child<QSlider>(*d, "densitySlider")->value(), 40);
        EXPECT_EQ(child<QLineEdit>(*d, "description")->text(),
                  QStringLiteral("円(網) 60L 40% 0D 5, 300dpi"));
        EXPECT_GT(inkPixels(*d), before); // the live preview follows the density
        d->accept();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.params.lines, 60);
    EXPECT_EQ(dlg.params.density, 40.0f);
}

// Types text into the widget one key at a time, as the keyboard does.
void typeKeys(QWidget *w, const char *text) {
    for (const char *c = text; *c != 0; ++c) {
        // The key code is right for digits only: '2' - '0' is 2, which gives Qt::Key_2. The text
        // argument is what a line edit inserts.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (*c - '0'), Qt::NoModifier, QString(QChar(*c)));
        QApplication::sendEvent(w, &key);
    }
}

TEST(ToneWndTest, ANumberTypedBeyondItsRangeIsKeptAsTypedAndStoredClamped) {
    guiTestApp();
    // The first four rows exceed an upper limit and the last falls below a lower one, so lines is
    // held to 5..100.
    const struct {
        const char *field, *typed;
        int stored;
        const char *shownAfter;
    } cases[] = {
        {"lines", "200", 100, "100"},  {"density", "250", 99, "99"}, {"border", "45", 40, "40"},
        {"dpi", "2000", 1200, "1200"}, {"lines", "2", 5, "5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        ToneWnd dlg(nullptr);
        whenModalShows<ToneWnd>([&c](ToneWnd *d) {
            NumEdit *field = child<NumEdit>(*d, c.field);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            // With the old number selected, the first key replaces it instead of adding to it.
            field->selectAll();
            // Were the text clamped at each key, the first 2 of "200" would turn into 5 and the
            // rest could not be typed as meant.
            typeKeys(field, c.typed);
            // Every keystroke reaches the field; the value is clamped, not the text.
            EXPECT_EQ(field->text().toStdString(), c.typed);
            EXPECT_EQ(field->format.value, c.stored);
            // Leaving the field (Tab, Enter, a click elsewhere: its editing finished) shows
            // what was stored. Focus moves are not reliable offscreen beside other tests.
            emit field->editingFinished();
            EXPECT_EQ(field->text().toStdString(), c.shownAfter);
            d->accept();
        });
        ASSERT_EQ(dlg.exec(), QDialog::Accepted);
        const std::string f = c.field;
        // The fields have different types, so all are brought to float; the limits are small whole
        // numbers, which float holds exactly.
        const float stored = f == "lines"     ? static_cast<float>(dlg.params.lines)
                             : f == "density" ? dlg.params.density
                             : f == "border"  ? static_cast<float>(dlg.params.border)
                                              : dlg.params.dpi;
        EXPECT_EQ(stored, static_cast<float>(c.stored));
    }
}

TEST(ToneWndTest, WithoutAutoNameTheTypedNameStays) {
    guiTestApp();
    ToneWnd dlg(nullptr);
    dlg.params.autoName = 0;
    dlg.params.text = "網 60";
    whenModalShows<ToneWnd>([](ToneWnd *d) {
        EXPECT_FALSE(child<QCheckBox>(*d, "autoName")->isChecked());
        d->setShape(3);
        d->setParam(ToneWnd::kAngle + 1, 45);
        EXPECT_EQ(child<QLineEdit>(*d, "description")->text(), QStringLiteral("網 60"));
        d->setShape(12); // ignored
        d->accept();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.params.shape, 3);
    EXPECT_EQ(dlg.params.angle, 45.0f);
    EXPECT_EQ(dlg.params.text, "網 60");
}

TEST(ToneWndTest, ParametersOutOfRangeLeaveThePreviewWhite) {
    guiTestApp();
    ToneWnd dlg(nullptr);
    // Written straight into params, 500 does not pass through the number field, where typing would
    // have clamped it to 100.
    dlg.params.lines = 500;
    whenModalShows<ToneWnd>([](ToneWnd *d) {
        EXPECT_EQ(inkPixels(*d), 0);
        d->reject();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

} // namespace
} // namespace morvane
