#pragma once
// A plain-text label. With word wrap on it wraps at word boundaries and breaks
// a word only when the word does not fit on a line by itself (QLabel alone
// would let such a word overflow).
//
// A single-line text wider than the label (one in a row that gives it less
// room than it asks for) is painted cut with "…", never cut mid-letter.
//
// Every text is shown bounded: one longer than max_length() characters is cut
// and ends in "…", however it was set (also through QLabel::setText, which is
// not virtual), so a text of any length costs what its place can show.

#include "base/text_bounds.h"

#include <QLabel>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace Ui {

class Label : public QLabel {
    Q_OBJECT
public:
    // The bounds: a few screens' worth of wrapped lines; on one line more
    // than a line of any width could show.
    static constexpr int MAX_WRAPPED = 4000;
    static constexpr int MAX_LINE = 300;

    explicit Label(const QString& text = {}, QWidget* parent = nullptr);

    // The text colour (the palette's WindowText).
    void set_colour(const QColor& c);
    QColor colour() const;

    // MAX_WRAPPED or MAX_LINE, after the wrap mode.
    int max_length() const;
    // The text as painted: text() cut to max_length().
    QString shown_text() const;
    // How many times the text was broken into lines (tests check the cache
    // with it).
    int layouts_done() const { return _layouts; }
    // How many single-line texts any label measured (tests check that a
    // text shown again in the same font is not measured again).
    static int line_measures();

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The wrapped text broken into lines at one width.
    struct Lines {
        int width = -1;
        double height = 0.0;
        std::shared_ptr<QTextLayout> layout;
    };
    // What is derived from the text, kept until text, limit, font or
    // alignment change. A layout pass asks for heights at a few widths (the
    // size hint's and the real one) and every repaint needs the lines, so
    // the lines of the last few widths are kept: breaking again on every
    // pass kept a long text's label busy for as long as it was shown.
    struct Shown {
        QString source;
        int limit = -1;
        QString text;
        QFont font;
        Qt::Alignment align;
        bool anywhere = false;    // a run too long for any line: break anywhere
        QString font_key;         // font.key(), for the shared measures
        int natural_width = -1;   // widest line unwrapped, pixels
        QSize text_size;          // bounding size of a single-line text, pixels
        int line_width = -1;      // advance of a single-line text, pixels
        std::vector<Lines> lines; // most recent first
        // Heights found for widths (a layout pass asks for the same few
        // widths many times), most recent first.
        std::vector<std::pair<int, int>> heights;
    };
    Shown& _shown() const;
    Lines _lines(int width) const;
    // QLabel's size for a single-line plain text, measured once per text and font.
    QSize _line_size() const;
    bool _cut() const;
    // A single-line text that does not fit `room` pixels.
    bool _overflows(int room) const;

    mutable Shown _cache;
    mutable int _layouts = 0;
};

} // namespace Ui
