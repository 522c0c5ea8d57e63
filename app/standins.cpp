/*
 * Shows documents and program output as plain lines of text in a pane. A document's text goes from
 * the model through showModelText into the pane's lines, while running output enters through
 * insertText and is kept both as raw text and as lines. Commands about options, objects and saving
 * are passed on to the model. The factory at the end creates these views, and viewFactory hands it
 * out unless another factory has been set.
 */
#include "app/standins.h"

#include <algorithm>

#include "app/bases.h"
#include "app/inputeditor.h"
#include "core/stream.h"
#include "document/body/docmodel.h"
#include "document/encoding/scan.h"
#include "interp/moduletree.h"
#include "kit/display.h"
#include "kit/font.h"
#include "kit/raster_display.h"

namespace {

constexpr int margin = 4;
constexpr kit::Color textColor = 0x000000;
constexpr kit::Color backColor = 0xFFFFFF;

}  // namespace

// --- the text pane ------------------------------------------------------------------

qTextPane::qTextPane(qMDIChildFrame& owner, bool followEnd) : kit::Pane(owner), owner_(owner), followEnd_(followEnd) {
    kit::FontRequest request;
    request.face = "Courier New";
    request.height = -13;
    font_ = kit::Font::create(request);
    // Without screen or font the line height keeps its default of 16. The lower limit of 1 matters
    // because draw divides by it.
    if (auto screen = kit::RasterDisplay::screenInfo(); screen && font_) {
        screen->pushFont(font_.get());
        lineHeight_ = std::max(screen->textMetrics().height, 1);
        screen->popFont();
    }
    setBackgroundColor(backColor);
    enableScrollAxis(kit::ScrollAxis::horizontal, false);
    enableScrollAxis(kit::ScrollAxis::vertical, false);
}

// Takes the window down while the lines and the font it draws with still exist.
qTextPane::~qTextPane() { destroyWindow(); }

void qTextPane::setLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    invalidate(true);
}

// Continues the last line: "ab\ncd" added to "x" gives "xab" and "cd". Carriage returns and form
// feeds are dropped, so CR LF makes one break. Text ending in a line feed leaves an empty line for
// the next call to fill.
void qTextPane::append(const char* text, std::size_t length) {
    if (lines_.empty()) lines_.emplace_back();
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\n')
            lines_.emplace_back();
        else if (c != '\f' && c != '\r')
            lines_.back().push_back(c);
    }
    invalidate(true);
}

void qTextPane::draw(kit::Display& d) {
    const kit::Rect area = d.updateRect();
    d.fillRect(area, kit::Brush::solid(backColor));
    if (!font_) return;
    // A client height of 100 with lines of 16 gives (100 - 4) / 16 = 6 rows; at least one row is
    // tried in a very low pane.
    const int rows = std::max((clientRect().height() - margin) / lineHeight_, 1);
    const int count = static_cast<int>(lines_.size());
    // Following the end, 20 lines in 6 rows start at index 14; with fewer lines than rows the
    // start stays at 0.
    const int first = followEnd_ ? std::max(count - rows, 0) : 0;
    d.pushFont(font_.get());
    d.setTextColor(textColor);
    d.setBackgroundMode(kit::bkmode::transparent);
    for (int row = 0; row < rows && first + row < count; ++row) {
        const int y = margin + row * lineHeight_;
        // Rows wholly outside the area to be repainted are skipped.
        if (y + lineHeight_ <= area.top || y >= area.bottom) continue;
        d.textOut(margin, y, lines_[static_cast<std::size_t>(first + row)]);
    }
    d.popFont();
}

void qTextPane::focusChanged(bool gained) {
    if (gained) owner_.setActiveView(this);
}

// Taking the focus is what leads to focusChanged, where the owner learns which view is active.
bool qTextPane::mouseDown(const kit::MouseEvent&) {
    setFocus();
    return true;
}

// --- the document view ----------------------------------------------------------------

qStandInDocument::qStandInDocument(qMDIChildFrame& owner, std::unique_ptr<qDocModel> model)
    : model_(std::move(model)), pane_(owner, model_->isDraft) {
    // The model is already in place: model_ is declared before pane_, whose construction reads
    // isDraft from it.
    showModelText();
}

qStandInDocument::~qStandInDocument() = default;

void qStandInDocument::showModelText() {
    // The main text's paragraphs, their characters without the codes.
    std::vector<std::string> lines;
    qDocModel& m = *model_;
    // Stops at the first line without a paragraph spec; a negative start gives no lines at all.
    for (int line = m.mainTextStart(); line >= 0 && line < m.lineCount() && m.paraSpec(line); ++line) {
        const auto* text = reinterpret_cast<const std::uint8_t*>(m.textAt(line, 0));
        const int length = m.lineLength(line);
        std::string shown;
        // A line without text still adds an empty entry, so the pane keeps one entry per model
        // line.
        for (int pos = 0; text && pos < length;) {
            const doctext::Unit u = doctext::unitAt(text, length, pos);
            // The code is cut to one byte. Units that are neither characters nor tabs leave
            // nothing behind.
            if (u.kind == doctext::UnitKind::character) shown.push_back(static_cast<char>(u.code));
            else if (u.kind == doctext::UnitKind::tab) shown.push_back(' ');
            // Moves on by at least one byte, so a unit that ends where it began cannot hold the
            // loop.
            pos = std::max(u.end, pos + 1);
        }
        lines.push_back(std::move(shown));
    }
    pane_.setLines(std::move(lines));
}

bool qStandInDocument::onCommand(int) {
    ++commandCount;
    return false;
}

void qStandInDocument::setDocumentOnly() { model_->setDocumentOnly(); }

// Empties the collected output and the pane; the model keeps its text.
void qStandInDocument::clearAll() {
    text_.clear();
    pane_.setLines({});
}

void qStandInDocument::applyDocumentOptions() { model_->applyDocumentOptions(); }

void qStandInDocument::onOptionsChanged() { model_->applyDocumentOptions(); }

// Without a program the objects are bound to null.
void qStandInDocument::bindObjects() {
    model_->objects.bindVariables(program_ ? program_->code : nullptr);
}

// The data check always runs; redrawNow decides only about the repaint.
void qStandInDocument::updateChangedObjects(bool redrawNow) {
    model_->objects.checkDataChanged();
    if (redrawNow) pane_.invalidate(false);
}

void qStandInDocument::clearObjectChanges() { model_->objects.clearDataChanged(); }

bool qStandInDocument::anyDataShapeChanged() { return model_->objects.anyDataShapeChanged() != 0; }

bool qStandInDocument::hasProgramObjects() { return model_->objects.hasProgramObjects() != 0; }

int qStandInDocument::writeBody(qFileStream& out) { return model_->writeBody(out); }

// Line feeds go between lines and not after the last: "a" and "b" give "a\nb".
qString qStandInDocument::plainText() {
    qString text;
    const std::vector<std::string>& lines = pane_.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

// Only a Draft takes output. text_ receives the characters unchanged, while the pane leaves out
// those that append drops.
void qStandInDocument::insertText(const char* text, std::size_t length) {
    if (!model_->isDraft) return;
    text_.append(text, length);
    pane_.append(text, length);
}

// --- the factory ------------------------------------------------------------------------------

std::unique_ptr<qDocModel> qStandInViews::makeModel(const qString& programFolder) {
    return std::make_unique<qDocModel>(programFolder);
}

std::unique_ptr<qDocView> qStandInViews::makeDocument(qMDIChildFrame& owner, std::unique_ptr<qDocModel> model) {
    // The view dereferences its model while being constructed, so a null model gives no view.
    if (!model) return nullptr;
    return std::make_unique<qStandInDocument>(owner, std::move(model));
}

std::unique_ptr<qInputView> qStandInViews::makeInput(qMDIChildFrame& owner) {
    return std::make_unique<qInputEditorView>(owner);
}

namespace {
qStandInViews standIns;
qViewFactory* currentFactory = nullptr;
}  // namespace

qViewFactory& viewFactory() { return currentFactory ? *currentFactory : standIns; }

// The factory is not owned and must outlive its use here; null brings back the built-in one.
void setViewFactory(qViewFactory* factory) { currentFactory = factory; }
