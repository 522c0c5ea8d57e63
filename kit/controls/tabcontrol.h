// A tab control: a row of labelled tabs, each with an id. A change of the
// selection (by a click or by selectTab) posts the command of the control's
// id with notification 1 to its parent; selecting the tab already selected
// posts nothing. The control never keeps the keyboard focus.
#pragma once

#include <string>
#include <string_view>

#include "kit/window/window.h"

namespace kit {

class TabControl : public Window {
public:
    TabControl(Window& parent, int controlId);
    ~TabControl() override;

    void addTab(std::string_view label, int id);
    void removeAllTabs();
    int tabCount() const;
    int tabId(int position) const;
    std::string tabLabel(int position) const;
    // The selected tab's id; -1 without tabs.
    int selectedId() const;
    // False when no tab has the id.
    bool selectTab(int id);
    // The rectangle of a tab in the control, and the control's natural height.
    Rect tabRect(int position) const;
    int preferredHeight() const;

private:
    int controlId_;
};

}  // namespace kit
