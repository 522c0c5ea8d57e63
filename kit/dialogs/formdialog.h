// Form dialogs built in code: the dialogs the designed system built from
// dialog resources. Controls are placed in dialog units of the dialog's
// font (a quarter of its average character width across, an eighth of its
// height down), so resource layouts copy over as they stand.
//
// Controls bind to variables of the caller: OK moves the control values into
// them and then asks okToClose(), which may refuse (the dialog stays open);
// Cancel moves nothing. Enter presses the default button (else the button
// with id 1); Escape and the close box press the button with id 2, hidden or
// not, and cancel when there is none.
//
// A modal run disables the main frame and keeps the idle passes going, so a
// running program's time slices go on under it. Tests script the runs
// (ScriptedDialogs); without a script a test program's modal run is an
// error, as its message boxes are.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/window/window.h"
#include "nesting.h"

namespace kit {

class Bitmap;

// A control's place: position and size in dialog units.
struct DialogBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

namespace textstyle {
constexpr int left = 0;
constexpr int center = 1;
constexpr int right = 2;
constexpr int sunken = 4;
}  // namespace textstyle

class FormDialog : public Window {
public:
    enum class Frame { framed, bare };

    // A dialog whose client area is widthDu x heightDu dialog units, owned by
    // `owner` (null: the main frame); a bare one has no caption or frame.
    FormDialog(Window* owner, int widthDu, int heightDu, Frame frame = Frame::framed, int fontPoints = 8);
    ~FormDialog() override;

    // The caption's icon from a registered bitmap resource; false when the
    // resource is unknown.
    bool setIcon(int bitmapResourceId);

    // --- controls (ids as the resources number them; texts Windows-1252) ---
    void addStaticText(int id, const DialogBox& box, std::string_view text, int style = textstyle::left);
    void addEditLine(int id, const DialogBox& box, std::string* value, int maxLength = 256);
    void addPushButton(int id, const DialogBox& box, std::string_view text, bool isDefault = false);
    void addCheckBox(int id, const DialogBox& box, std::string_view text, int* value);
    void addRadioButton(int id, const DialogBox& box, std::string_view text);
    // The radio buttons `ids` form a group; `choice` holds the id of the one
    // chosen.
    void bindRadioGroup(const std::vector<int>& ids, int* choice);
    // List and combo boxes bind the selected item's index (-1 for none).
    void addListBox(int id, const DialogBox& box, bool sorted, int* selection);
    void addComboBox(int id, const DialogBox& box, bool sorted, int* selection);
    void addGroupBox(int id, const DialogBox& box, std::string_view text);
    void addEtchedLine(const DialogBox& box);
    // A picture at a place in pixels, scaled to fill it.
    void addBitmapPane(int id, const Rect& pixels, const Bitmap& bitmap);

    // --- list and combo items ---
    void addItem(int id, std::string_view text);
    void clearItems(int id);
    int itemCount(int id) const;
    std::string itemText(int id, int index) const;
    // Selects the first item whose text begins with `prefix` (ignoring case)
    // and answers its index; -1 (the selection unchanged) when none does.
    int selectPrefix(int id, std::string_view prefix);
    int selection(int id) const;
    void setSelection(int id, int index);

    // --- handlers ---
    // Replaces what a button does (check and radio buttons: after their
    // state changed).
    void setHandler(int id, std::function<void()> handler);
    // Called when the control gets the keyboard focus.
    void setFocusHandler(int id, std::function<void()> handler);

    // --- control state ---
    void transferToControls();
    void transferFromControls();
    void setControlText(int id, std::string_view text);
    std::string controlText(int id) const;
    void setChecked(int id, bool on);
    bool isChecked(int id) const;
    void enableControl(int id, bool on);
    bool isControlEnabled(int id) const;
    void showControl(int id, bool on);
    bool hasControl(int id) const;
    // Selects characters from..to of an edit line (to beyond the end: to
    // its end).
    void selectText(int id, int from, int to);
    void focusControl(int id);
    // The id of the control with the focus; 0 when none.
    int focusedControl() const;
    // What pressing a button does: its handler, else OK or Cancel for ids 1
    // and 2; nothing for a disabled button.
    void pressButton(int id);

    // --- running ---
    // Shows the dialog and waits until it ends: 1 for OK, 0 for Cancel (or
    // the value given to endDialog).
    int runModal();
    void showModeless();
    bool isRunning() const { return running_; }
    void endDialog(int result);
    int result() const { return result_; }
    void ok();
    void cancel();

    // --- placing ---
    // Each placing first fits the dialog's height to its controls: the
    // lowest shown one and a margin below it (a dialog without controls
    // keeps its size). A placing measures the dialog with the frame the
    // window manager draws round it, and keeps it inside the work area of
    // the screen its owner (or the main frame) stands on.
    void fitToControls();
    static constexpr int bottomMargin = 6;  // dialog units
    // Centred on the screen its owner stands on (the primary screen when
    // the owner is not shown).
    void centerOnScreen();
    // Centred over the owner's window, as a dialog opens over the window it
    // belongs to; on the screen when the owner is not shown.
    void centerOverOwner();
    // Centred across the main frame, the dialog's bottom 4 pixels above
    // the frame's (both with their frames).
    void placeAtFrameBottom();
    // The dialog's rectangle with its frame, as it stands or, before it
    // shows, as it will: its frame taken as the dialogs' before it.
    Rect outerRect() const;
    // Pixels of a box in dialog units.
    Rect toPixels(const DialogBox& box) const;

    struct Form;
    Form& form() const { return *form_; }

protected:
    // The modal run itself, scripts or not: for a dialog whose work goes on
    // in its own loop (a print job's pages), which tests run for real.
    int runModalLoop();
    // Asked after OK moved the values; false keeps the dialog open.
    virtual bool okToClose() { return true; }
    // A modeless dialog became active or inactive.
    virtual void activationChanged(bool active) {}

private:
    friend struct FormDispatch;
    // What the destructor does to the platform dialog.
    void closeForm();
    // Places the dialog by its last placing; false when it has none.
    bool place();
    struct FormRelease {
        void operator()(Form* form) const;
    };
    std::unique_ptr<Form, FormRelease> form_;
    bool running_ = false;
    int result_ = 0;
};

// The dialog asking for one line of text (the run-time input dialog): the
// prompt as its caption and as a label above an edit line of at most 256
// characters holding the initial text, selected, and OK and Cancel; centred
// over its owner. A long prompt wraps, and the dialog grows to show all of
// it, up to the height of the work area.
class InputDialog : public FormDialog {
public:
    static constexpr int promptId = 100;

    InputDialog(Window* owner, std::string_view prompt, std::string_view initialText);
    // Runs the dialog; true when OK closed it. text() is then what was typed.
    bool run();
    const std::string& text() const { return text_; }

private:
    // The dialog units the prompt's label takes, with its gap.
    int promptHeight(std::string_view prompt) const;

    std::string text_;
};

// One step of a scripted dialog: control values by id (texts for edit
// lines and list or combo items, numbers for check boxes, radio buttons
// chosen by a non-zero value, list and combo indexes), then the button that
// is pressed.
struct DialogStep {
    std::map<int, std::string> texts;
    std::map<int, int> values;
    int button = 1;
};

// A dialog as the test double saw it when it ran: its caption, the text of
// every control (edit lines with their values, labels of buttons), the
// selected characters of each edit line (from, to; from = to: none) and
// where it was placed on the screen, with its frame.
struct ShownDialog {
    std::string caption;
    std::map<int, std::string> texts;
    std::map<int, std::pair<int, int>> selections;
    Rect place;
};

// While one lives, modal runs show nothing: each run takes the next script
// (its steps are applied in turn until the dialog ends) and is recorded.
// A run without a script left, or still open when its steps are used up,
// throws UnscriptedQuestion. They nest; the innermost is used.
class ScriptedDialogs : public Nested<ScriptedDialogs> {
public:
    // The steps of each run come from a function, called with what the
    // dialog shows while it counts as open (it was recorded first).
    using Answer = std::function<std::vector<DialogStep>(const ShownDialog& shown)>;

    ScriptedDialogs() = default;
    explicit ScriptedDialogs(Answer answer) : answer_(std::move(answer)) {}

    void push(std::vector<DialogStep> steps) { scripts_.push_back(std::move(steps)); }
    void push(DialogStep step) { scripts_.push_back({std::move(step)}); }
    // Called with each dialog as it comes up, before its steps: for the
    // tests that look at the dialog itself.
    void inspectEach(std::function<void(FormDialog&)> inspect) { inspect_ = std::move(inspect); }
    const std::vector<ShownDialog>& shown() const { return shown_; }

    int run(FormDialog& dialog);

private:
    std::vector<std::vector<DialogStep>> scripts_;
    std::size_t next_ = 0;
    Answer answer_;
    std::function<void(FormDialog&)> inspect_;
    std::vector<ShownDialog> shown_;
};

}  // namespace kit
