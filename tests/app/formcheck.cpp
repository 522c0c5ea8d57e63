/*
 * Examines a form dialog as someone at the keyboard would meet it and returns its faults as lines
 * of text, an empty list when it found none. formDialogFaults gathers the dialog's visible direct
 * children once and hands that list to each group of checks, which append to one shared list of
 * faults instead of stopping at the first. Layout, labels and key letters are read from the
 * widgets as they stand; lists, Tab, arrows and Alt keys are then tried on the shown dialog with
 * real focus and key events. Those later checks move the focus and the checked buttons as they go,
 * so each sets up its own starting point.
 */
#include "formcheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <map>

#include "kit/dialogs/formdialog.h"
#include "kit/qt/window/windows.h"

namespace apptest {

namespace {

std::string nameOf(const QWidget* w) {
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
    // QRect's right() and bottom() name the last pixel inside, so 1 is added below: a control at
    // left 10 and 20 wide has right() 29 and is printed as reaching 30.
    const QRect r = w->geometry();
    return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\" at (" +
           std::to_string(r.left()) + "," + std::to_string(r.top()) + ")-(" + std::to_string(r.right() + 1) + "," +
           std::to_string(r.bottom() + 1) + ")";
}

// The letter after a single "&" ("&&" is a plain "&"); 0 when none.
QChar accessKey(const QString& text) {
    // Stops one short of the end, as a closing "&" has no letter after it. In "A && &b" the pair
    // is stepped over and the result is 'B'; the upper case lets "&b" and "&B" count as the same
    // key.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return text[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

// The key goes to the widget with the focus, as from a keyboard, and to the dialog only when none
// has it. Events are processed before returning, so the caller can look at the focus at once.
void pressAlt(QWidget* dialog, QChar key) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
    QTest::keyClick(target, key.toLower().toLatin1(), Qt::AltModifier);
    QApplication::processEvents();
}

// The widgets are direct children of the dialog, so their geometry and the dialog's rect() share
// one coordinate system and compare without mapping.
void checkLayout(const QWidget* dialog, const std::vector<QWidget*>& shown, std::vector<std::string>& faults) {
    const QRect inside = dialog->rect();
    std::vector<const QWidget*> groups, controls;
    for (const QWidget* w : shown) {
        if (!inside.contains(w->geometry()))
            faults.push_back(nameOf(w) + " sticks out of the dialog, " + std::to_string(inside.width()) + " x " +
                             std::to_string(inside.height()));
        (qobject_cast<const QGroupBox*>(w) ? groups : controls).push_back(w);
    }
    // A group box is a sibling of the controls drawn in it, so lying wholly inside one is fine and
    // only straddling its edge is a fault. That is why boxes are kept out of the overlap test
    // below.
    for (const QWidget* c : controls) {
        for (const QWidget* g : groups)
            if (g->geometry().intersects(c->geometry()) && !g->geometry().contains(c->geometry()))
                faults.push_back(nameOf(c) + " crosses the edge of " + nameOf(g));
    }
    // Starting j after i reports each pair once. Controls that merely touch pass: one covering
    // pixels 10 to 29 and one from 30 on share no pixel.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                faults.push_back(nameOf(controls[i]) + " covers " + nameOf(controls[j]));
}

// A label whose text needs a line more at its width than its height shows
// (a pixel or two short of a line leaves the line readable).
void checkLabels(const std::vector<QWidget*>& shown, std::vector<std::string>& faults) {
    for (const QWidget* w : shown) {
        const auto* label = qobject_cast<const QLabel*>(w);
        if (!label || label->text().isEmpty() || !label->wordWrap()) continue;
        // Half a line of slack: with a 16 pixel font, a label 30 high passes while its text needs
        // up to 38, so 32 is accepted and a further line, 48, is reported.
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + label->fontMetrics().height() / 2)
            faults.push_back(nameOf(w) + " is cut: its text needs " + std::to_string(needed) + " pixels down");
    }
}

// One key, one control: a key shared makes Alt and the key move between
// them and never press a button.
void checkKeysUnique(const std::vector<QWidget*>& shown, std::vector<std::string>& faults) {
    std::map<QChar, const QWidget*> owner;
    for (const QWidget* w : shown) {
        const auto* label = qobject_cast<const QLabel*>(w);
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        const QChar key = accessKey(label ? label->text() : button ? button->text() : QString());
        if (key.isNull()) continue;
        // emplace keeps the first owner when the key is already there and returns it, so a third
        // control with the same key is also reported against the first.
        const auto [at, first] = owner.emplace(key, w);
        if (!first)
            faults.push_back("Alt+" + QString(key).toStdString() + " is the key of " + nameOf(at->second) + " and of " +
                             nameOf(w));
    }
}

void checkCombo(QComboBox* combo, std::vector<std::string>& faults) {
    if (combo->height() > combo->sizeHint().height())
        faults.push_back(nameOf(combo) + " is " + std::to_string(combo->height()) + " pixels high, its field " +
                         std::to_string(combo->sizeHint().height()));
    if (combo->count() == 0) return;
    // Needs the dialog shown. The answer is read while the list is open, and the list is closed
    // before anything else, as an open popup would take the keys the later checks send.
    combo->showPopup();
    QApplication::processEvents();
    const bool opened = combo->view() && combo->view()->isVisible();
    combo->hidePopup();
    QApplication::processEvents();
    if (!opened) faults.push_back(nameOf(combo) + ": its list does not open");
}

void checkAccessKeys(QWidget* dialog, const std::vector<QWidget*>& shown, std::vector<std::string>& faults) {
    for (QWidget* w : shown) {
        auto* label = qobject_cast<QLabel*>(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        const QString text = label ? label->text() : button ? button->text() : QString();
        const QChar key = accessKey(text);
        if (key.isNull()) continue;
        if (button) {
            // A button's key is compared, not pressed: pressing it would run the button's action
            // in the middle of the checks.
            if (button->shortcut() != QKeySequence::mnemonic(text))
                faults.push_back(nameOf(w) + " has no access key");
            continue;
        }
        // A label shows its "&" as an underline only when it leads to a
        // control.
        QWidget* buddy = label->buddy();
        if (!buddy) {
            faults.push_back(nameOf(w) + " shows its \"&\" and leads nowhere");
            continue;
        }
        // From another control, so that the focus has to move.
        for (QWidget* other : shown)
            if (other != buddy && other->isEnabled() && other->focusPolicy() != Qt::NoFocus) {
                other->setFocus(Qt::OtherFocusReason);
                break;
            }
        if (QApplication::focusWidget() == buddy) faults.push_back("no control but " + nameOf(buddy) + " takes the focus");
        pressAlt(dialog, key);
        // The focus may also land on a child of the buddy, when the buddy is made of several
        // widgets.
        if (QApplication::focusWidget() != buddy && !buddy->isAncestorOf(QApplication::focusWidget()))
            faults.push_back("Alt+" + QString(key).toStdString() + " does not focus " + nameOf(buddy));
    }
}

// Each of the four arrow keys moves the check and the focus the same way
// in every group, whether it lies top to bottom or side by side: Up and
// Left to the previous button, Down and Right to the next, round from the
// last to the first (over the buttons that can take the check).
void checkArrows(QButtonGroup* group, std::vector<std::string>& faults) {
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* b : group->buttons())
        if (b->isEnabled() && b->isVisible()) buttons.push_back(b);
    const qsizetype count = buttons.size();
    if (count < 2) return;
    QAbstractButton* before = group->checkedButton();
    const std::pair<Qt::Key, int> arrows[] = {{Qt::Key_Up, -1}, {Qt::Key_Left, -1}, {Qt::Key_Down, 1}, {Qt::Key_Right, 1}};
    for (qsizetype i = 0; i < count; ++i) {
        for (const auto& [key, step] : arrows) {
            // Each arrow starts afresh from button i, since the arrow before it moved both the
            // check and the focus.
            buttons[i]->click();
            buttons[i]->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), key);
            QApplication::processEvents();
            // Adding count keeps the index from going negative: of three buttons, Up on the first
            // gives (0 - 1 + 3) % 3 = 2, the last, and Down on the last gives (2 + 1 + 3) % 3 = 0.
            QAbstractButton* wanted = buttons[(i + step + count) % count];
            // The button's handler may take the focus on, out of the group
            // (Pages to its first page's field).
            QWidget* focus = QApplication::focusWidget();
            const bool elsewhereInGroup = focus != wanted && group->buttons().contains(focus);
            if (!wanted->isChecked() || elsewhereInGroup || !focus)
                faults.push_back(QKeySequence(key).toString().toStdString() + " on " + nameOf(buttons[i]) +
                                 " leaves the focus on " + (focus ? nameOf(focus) : "nothing") + " and the check on " +
                                 (group->checkedButton() ? nameOf(group->checkedButton()) : "nothing") + ", not on " +
                                 nameOf(wanted));
        }
    }
    // A click, not just setting the check, so that the button's handler also runs for the choice
    // the dialog had before.
    if (before) before->click();
}

// Tab into a group of option buttons lands on its checked button, whichever
// of them is checked.
void checkOptionGroups(const std::vector<QWidget*>& shown, std::vector<std::string>& faults) {
    std::vector<QButtonGroup*> groups;
    for (QWidget* w : shown) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (b && b->group() && std::find(groups.begin(), groups.end(), b->group()) == groups.end())
            groups.push_back(b->group());
    }
    for (QButtonGroup* group : groups) {
        QAbstractButton* before = group->checkedButton();
        QWidget* outside = nullptr;
        // Tab has to come from somewhere outside the group; a group with no such control beside it
        // skips the Tab test but still gets the arrow test at the end.
        for (QWidget* w : shown)
            if (!group->buttons().contains(w) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                outside = w;
                break;
            }
        if (!outside) continue;
        for (QAbstractButton* checked : group->buttons()) {
            if (!checked->isEnabled()) continue;
            checked->click();
            outside->setFocus(Qt::OtherFocusReason);
            // At most as many Tabs as there are controls, so a group that Tab never enters ends
            // the loop and is reported instead of hanging the test.
            for (std::size_t i = 0; i < shown.size() && !group->buttons().contains(QApplication::focusWidget()); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QApplication::processEvents();
            }
            if (QApplication::focusWidget() != checked)
                faults.push_back("Tab into the group of " + nameOf(checked) + ", which is checked, lands on " +
                                 (QApplication::focusWidget() ? nameOf(QApplication::focusWidget()) : "nothing"));
        }
        if (before) before->click();
    }
    for (QButtonGroup* group : groups) checkArrows(group, faults);
}

}  // namespace

// May be called with the dialog shown or hidden, and leaves it shown or hidden as it was. A form
// without a window yields that single fault.
std::vector<std::string> formDialogFaults(kit::FormDialog& form) {
    std::vector<std::string> faults;
    QWidget* dialog = kit::qt::widgetOf(&form);
    if (!dialog) return {"the dialog has no window"};
    std::vector<QWidget*> shown;
    // Direct children only, so the inner parts of a compound control are not taken for controls
    // overlapping it. isVisibleTo asks whether a child would show along with the dialog, which
    // works while the dialog is still hidden; isVisible would then leave the list empty.
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(dialog) && !w->isWindow() && !w->geometry().isEmpty()) shown.push_back(w);
    checkLayout(dialog, shown, faults);
    checkLabels(shown, faults);
    checkKeysUnique(shown, faults);

    // Focus, popups and key events need a shown, active window, so the dialog is put up before the
    // remaining checks.
    const bool wasVisible = dialog->isVisible();
    dialog->show();
    dialog->activateWindow();
    QApplication::processEvents();
    for (QWidget* w : shown)
        if (auto* combo = qobject_cast<QComboBox*>(w)) checkCombo(combo, faults);
    checkOptionGroups(shown, faults);
    checkAccessKeys(dialog, shown, faults);
    if (!wasVisible) dialog->hide();
    return faults;
}

}  // namespace apptest
