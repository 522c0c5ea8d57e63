// A program window as the input-file view sees it, recording what the view
// asks of it: the last state of each menu item and bar button, the status
// bar's texts, the title updates and the active view, and the print
// manager's dialogs and jobs, which answer as the test sets them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "text/input/editor.h"

class RecordingHost : public qEditorHost {
public:
    qEditorOptionValues editorOptions() override { return options; }
    int insertMode() override { return insert; }
    void setInsertMode(int on) override {
        insert = on;
        insertShown = on ? "Insert" : "Overwrite";
    }
    void showCaretPosition(const char* text) override { position = text; }
    void showStatusMessage(const char* text) override { message = text; }
    void showModified(bool on) override { modified = on; }
    void enableMenuItem(int id, bool on) override { menu[id] = on; }
    void enableBarButton(int index, bool on) override { bar[index] = on; }
    void updateTitle() override { ++titles; }
    void setActive(qEditor& view) override { active = &view; }
    kit::Window* dialogOwner() override { return owner; }
    bool hasPrinter() override { return printer; }
    bool printDialog(bool& selectionOnly) override {
        ++printDialogs;
        selectionOnly = printSelection;
        return printConfirmed;
    }
    void printJob(qEditor&, const char* title) override { jobs.push_back(title ? title : ""); }

    qEditorOptionValues options;
    int insert = 1;
    std::string insertShown;
    std::string position;
    std::string message;
    bool modified = false;
    std::map<int, bool> menu;
    std::map<int, bool> bar;
    int titles = 0;
    qEditor* active = nullptr;
    kit::Window* owner = nullptr;
    bool printer = false;
    bool printConfirmed = true;
    bool printSelection = false;
    int printDialogs = 0;
    std::vector<std::string> jobs;
};
