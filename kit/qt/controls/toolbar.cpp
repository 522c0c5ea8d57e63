/*
 * Builds a row of icon buttons and gaps along the top of a parent window, each button identified
 * by its command id. A click goes to the click handler if one is set, and otherwise is posted as a
 * command to the topmost window above the parent. The shared Bar record holds the buttons, the
 * handler and that target; the other methods find a button there by id and do nothing, or return
 * an empty answer, when it is absent. Gaps and buttons appear in the order they are added.
 */
#include "kit/controls/toolbar.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QToolBar>
#include <QToolButton>

#include <vector>

#include "kit/draw/bitmap.h"
#include "kit/draw/syscolors.h"
#include "kit/qt/draw/bitmaps.h"
#include "kit/qt/draw/rect.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/windows.h"

namespace kit {

namespace {

// The bar lays its buttons and gaps edge to edge from its left end, with
// no frame, margin, spacing or handle of the style's own: the owner's slot
// widths are the layout.
class TightBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
            case PM_ToolBarFrameWidth:
            case PM_ToolBarItemMargin:
            case PM_ToolBarItemSpacing:
            case PM_ToolBarHandleExtent:
            case PM_ToolBarSeparatorExtent:
                return 0;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// One style serves all the bars, since QWidget::setStyle takes no ownership. The application
// object owns it, and the QPointer turns null if it is deleted, so a later call makes a new one.
QStyle* tightBarStyle() {
    static QPointer<TightBarStyle> style;
    if (!style) {
        style = new TightBarStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

QColor opaque(Color c) { return QColor::fromRgb(0xFF000000u | (c & 0xFFFFFFu)); }

// The face with the button-face colour made transparent.
QPixmap facePixmap(const Bitmap* face) {
    if (!face || face->isEmpty()) return QPixmap();
    // In this format each pixel is one QRgb, which the row cast below relies on. Writing through
    // scanLine detaches the copy, so the caller's bitmap keeps its pixels.
    QImage image = face->state().image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison: for a face colour of 0xF0F0F0, a pixel 0xFFF0F0F0
    // matches and becomes 0, fully transparent.
    const QRgb clear = sysColor(syscolor::buttonFace) & 0xFFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == clear) row[x] = 0;
    }
    return QPixmap::fromImage(image);
}

}  // namespace

struct ToolBar::Bar {
    struct Button {
        int command;
        QPointer<QToolButton> button;
    };
    QPointer<QToolBar> bar;
    std::vector<Button> buttons;
    std::function<void(int)> clicked;
    Window* target = nullptr;
    // Shared with the target window, so it can still be read after that window is gone; it is
    // tested before target is used.
    std::shared_ptr<bool> targetAlive;

    // Returns null both for an unknown command and for a button whose widget has been deleted.
    QToolButton* find(int command) const {
        for (const Button& b : buttons)
            if (b.command == command) return b.button.data();
        return nullptr;
    }
};

ToolBar::ToolBar(Window& parent, int height) : bar_(std::make_unique<Bar>()) {
    Window* top = &parent;
    while (top->parent()) top = top->parent();
    bar_->target = top;
    bar_->targetAlive = top->state().alive;
    auto* bar = new QToolBar(parent.state().client);
    bar->setStyle(tightBarStyle());
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFocusPolicy(Qt::NoFocus);
    // The bar keeps a right click to itself instead of leaving it to the parent's context menu.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->setAutoFillBackground(true);
    bar->setContentsMargins(0, 0, 0, 0);
    // Must be set before setColors below, which returns at once while it is null.
    bar_->bar = bar;
    qt::attach(*this, bar, bar, &parent);
    setColors(sysColor(syscolor::buttonFace), sysColor(syscolor::buttonText));
    placeAsTopStrip(height);
    show();
}

// Runs while bar_ still exists, to which the buttons' click connections hold a plain pointer.
ToolBar::~ToolBar() { destroyWindow(); }

// The handler is read at each click, so it also serves buttons added earlier. An empty function
// brings back the posting of commands.
void ToolBar::setClickHandler(std::function<void(int)> handler) { bar_->clicked = std::move(handler); }

void ToolBar::addGap(int width) {
    if (!bar_->bar) return;
    auto* gap = new QWidget(bar_->bar);
    // A negative width counts as zero. The gap is not entered in buttons, so buttonCount leaves it
    // out.
    gap->setFixedSize(std::max(width, 0), 1);
    gap->setFocusPolicy(Qt::NoFocus);
    bar_->bar->addWidget(gap);
}

// Returns false and adds nothing when the command already has a button, which keeps ids unique for
// find. A latching button stays down until it is clicked again.
bool ToolBar::addButton(int commandId, bool latching, int width, int height, const Bitmap* face) {
    if (!bar_->bar || bar_->find(commandId)) return false;
    auto* button = new QToolButton(bar_->bar);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setCheckable(latching);
    button->setFixedSize(width, height);
    // The entry must be in place before setFace, which finds the button by its command.
    bar_->buttons.push_back(Bar::Button{commandId, button});
    setFace(commandId, face);
    // Captures the Bar rather than the ToolBar; the handler and the target are both reached
    // through it.
    Bar* b = bar_.get();
    QObject::connect(button, &QToolButton::clicked, button, [b, commandId] {
        if (b->clicked) b->clicked(commandId);
        else if (b->targetAlive && *b->targetAlive) b->target->postCommand(commandId, 0);
    });
    bar_->bar->addWidget(button);
    return true;
}

// A null or empty face removes the icon.
void ToolBar::setFace(int commandId, const Bitmap* face) {
    QToolButton* button = bar_->find(commandId);
    if (!button) return;
    const QPixmap pixmap = facePixmap(face);
    button->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
    // Matches the icon size to the pixmap, as Qt would scale down a face larger than the style's
    // default size.
    if (!pixmap.isNull()) button->setIconSize(pixmap.size());
}

bool ToolBar::hasButton(int commandId) const { return bar_->find(commandId) != nullptr; }

int ToolBar::buttonCount() const { return static_cast<int>(bar_->buttons.size()); }

void ToolBar::setEnabled(int commandId, bool on) {
    if (QToolButton* button = bar_->find(commandId)) button->setEnabled(on);
}

// Qt also reports a button as disabled while the bar that holds it is disabled.
bool ToolBar::isEnabled(int commandId) const {
    const QToolButton* button = bar_->find(commandId);
    return button && button->isEnabled();
}

// Neither call emits clicked, so setting the state from code runs no handler and posts no command.
void ToolBar::setPressed(int commandId, bool on) {
    QToolButton* button = bar_->find(commandId);
    if (!button) return;
    // A push button shows a pressed state as held down.
    if (button->isCheckable()) button->setChecked(on);
    else button->setDown(on);
}

bool ToolBar::isPressed(int commandId) const {
    const QToolButton* button = bar_->find(commandId);
    if (!button) return false;
    // Reads the same property that setPressed writes for this sort of button.
    return button->isCheckable() ? button->isChecked() : button->isDown();
}

void ToolBar::setToolTip(int commandId, std::string_view text) {
    if (QToolButton* button = bar_->find(commandId)) button->setToolTip(qt::toQString(text));
}

void ToolBar::clearToolTips() {
    for (const Bar::Button& b : bar_->buttons)
        if (b.button) b.button->setToolTip(QString());
}

std::string ToolBar::toolTip(int commandId) const {
    const QToolButton* button = bar_->find(commandId);
    return button ? qt::fromQString(button->toolTip()) : std::string();
}

// The bar's own background uses the Window roles and its buttons the Button roles, so both pairs
// are set to keep them alike.
void ToolBar::setColors(Color face, Color text) {
    if (!bar_->bar) return;
    QPalette palette = bar_->bar->palette();
    palette.setColor(QPalette::Window, opaque(face));
    palette.setColor(QPalette::Button, opaque(face));
    palette.setColor(QPalette::WindowText, opaque(text));
    palette.setColor(QPalette::ButtonText, opaque(text));
    bar_->bar->setPalette(palette);
}

// The position is relative to the bar, the button's parent, not to the window around it.
Rect ToolBar::buttonRect(int commandId) const {
    const QToolButton* button = bar_->find(commandId);
    if (!button) return Rect{};
    const QRect r = button->geometry();
    return qt::rectOf(r);
}

}  // namespace kit
