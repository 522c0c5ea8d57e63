/*
 * Shows a strip of sunken text fields along the bottom of a parent window. Fields are kept by
 * index in a shared Line record; each add call changes that record and then lays the whole strip
 * out again, as does each resize of the strip. Fixed fields are packed against the right end at a
 * width measured from a sample text, and a message field gets what is left. Later calls find a
 * field by its index, so it must be added before its text can be set.
 */
#include "kit/controls/statusline.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <map>

#include "kit/draw/syscolors.h"
#include "kit/qt/draw/rect.h"
#include "kit/qt/fonts/fonts_ui.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/windows.h"

namespace kit {

namespace {

constexpr int margin = 4;  // pixels each side of an item's text

}  // namespace

struct StatusLine::Line {
    struct Item {
        // Becomes null when Qt deletes the label, so users of an item test it first.
        QPointer<QLabel> label;
        int width = 0;  // fixed items
        bool message = false;
    };
    // Sorted by index, and that order is the order of the fixed items from left to right.
    std::map<int, Item> items;
    QFont font = qt::uiFont();
    int height = 0;

    // Walks the fixed items from the highest index down, moving the right edge left by each width.
    // In a strip 400 wide with a message at 0 and widths 60 and 80 at 1 and 2, item 2 starts at
    // 320, item 1 at 260, and the message spans 0 to 260.
    void layout(QWidget* strip) {
        if (!strip) return;
        int right = strip->width();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (it->second.message || !it->second.label) continue;
            right -= it->second.width;
            it->second.label->setGeometry(right, 0, it->second.width, strip->height());
        }
        // Must follow the first pass, which leaves in right the space still free. Widths that
        // exceed the strip make it negative, so the message shrinks to zero width instead.
        for (auto& [index, item] : items)
            if (item.message && item.label) item.label->setGeometry(0, 0, std::max(right, 0), strip->height());
    }
};

namespace {

// The strip lays its items out again whenever its size changes.
class LineWidget : public QWidget {
public:
    LineWidget(QWidget* parent, StatusLine::Line& line) : QWidget(parent), line_(line) {}

protected:
    void resizeEvent(QResizeEvent*) override { line_.layout(this); }

private:
    // Refers to the owner's Line, which must therefore outlive this widget.
    StatusLine::Line& line_;
};

QLabel* newItemLabel(QWidget* strip, const QFont& font) {
    auto* label = new QLabel(strip);
    label->setFont(font);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setIndent(margin - 1);
    label->setTextFormat(Qt::PlainText);
    // Qt leaves a child hidden when it is added to a parent already showing, so the label needs
    // its own show.
    label->show();
    return label;
}

}  // namespace

StatusLine::StatusLine(Window& parent) : line_(std::make_unique<Line>()) {
    auto* strip = new LineWidget(parent.state().client, *line_);
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(0xFF000000u | sysColor(syscolor::buttonFace)));
    palette.setColor(QPalette::WindowText, QColor::fromRgb(0xFF000000u | sysColor(syscolor::buttonText)));
    strip->setPalette(palette);
    line_->height = QFontMetrics(line_->font).height() + 6;
    qt::attach(*this, strip, strip, &parent);
    placeAsBottomStrip(line_->height);
    show();
}

// The destructor body runs before the members are destroyed, so line_ still exists while the
// window goes.
StatusLine::~StatusLine() { destroyWindow(); }

// The sample is only measured, not shown. Calling this again for an index keeps its label and text
// and changes the width; a message item becomes a fixed one.
void StatusLine::addTextItem(int index, std::string_view sample) {
    Line::Item& item = line_->items[index];
    if (!item.label) item.label = newItemLabel(state().widget, line_->font);
    item.message = false;
    // The frame and the margins around the sample's text.
    item.width = QFontMetrics(line_->font).horizontalAdvance(qt::toQString(sample)) + 2 * margin +
                 2 * item.label->frameWidth();
    line_->layout(state().widget);
}

void StatusLine::addMessageItem(int index) {
    Line::Item& item = line_->items[index];
    if (!item.label) item.label = newItemLabel(state().widget, line_->font);
    item.message = true;
    item.width = 0;
    line_->layout(state().widget);
}

// Looks the index up without creating it: text for an item never added is dropped.
void StatusLine::setItemText(int index, std::string_view text) {
    auto it = line_->items.find(index);
    if (it == line_->items.end() || !it->second.label) return;
    it->second.label->setText(qt::toQString(text));
}

std::string StatusLine::itemText(int index) const {
    auto it = line_->items.find(index);
    if (it == line_->items.end() || !it->second.label) return {};
    return qt::fromQString(it->second.label->text());
}

Rect StatusLine::itemRect(int index) const {
    auto it = line_->items.find(index);
    if (it == line_->items.end() || !it->second.label) return Rect{};
    const QRect r = it->second.label->geometry();
    return qt::rectOf(r);
}

int StatusLine::lineHeight() const { return line_->height; }

// Only the low 24 bits of each colour count: 0x00112233 and 0x80112233 both give 0xFF112233.
void StatusLine::setColors(Color background, Color text) {
    QWidget* strip = state().widget;
    if (!strip) return;
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(0xFF000000u | (background & 0xFFFFFFu)));
    palette.setColor(QPalette::WindowText, QColor::fromRgb(0xFF000000u | (text & 0xFFFFFFu)));
    strip->setPalette(palette);
}

}  // namespace kit
