// The numeric combo box through the real control: typed and pasted texts are
// checked against the picture as they change, a refused one leaves the last
// good text, and stored values are read with a decimal point whatever the
// locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "app/choosers/doublecombo.h"
#include "tests/kit/host_dialog.h"
#include "kit/system/application.h"
#include "kit/window/clipboard.h"

namespace {

using kittest::HostDialog;
using kittest::settle;
using DoubleCombo = kittest::FrameTest;

struct Fixture {
    HostDialog host;
    double value = 0;
    std::vector<std::string> heard;  // "edit 12.5", "pick 2.5"
    qDoubleComboBox box{host, 210, &value, nullptr, [this](qDoubleComboBox& b, qDoubleComboBox::Event e) {
                            heard.push_back((e == qDoubleComboBox::Event::edit ? "edit " : "pick ") + b.currentText());
                        }};
    Fixture() {
        box.move(10, 10, 150, 24);
        box.show();
        for (const char* item : {"0.5", "2.5", "10"}) box.addItem(item);
        host.showNow();
        box.setFocus();
    }
    void type(const std::string& keys) {
        for (char c : keys) kit::Application::instance()->postKeyForTesting(c == '.' ? kit::vk::oemPeriod : c);
        settle();
    }
};

TEST_F(DoubleCombo, TypedTextsAreCheckedAsTheyChangeAndRefusedOnesLeaveTheLastGoodText) {
    Fixture f;
    f.type("12.5");
    EXPECT_EQ(f.box.text(), "12.5");
    EXPECT_EQ(f.heard, (std::vector<std::string>{"edit 1", "edit 12", "edit 12.", "edit 12.5"}));
    f.box.storeValue();
    EXPECT_EQ(f.value, 12.5);

    // "1.2.3": the second point is refused, the 3 goes on after "1.2".
    f.box.setText("");
    f.box.showValue();  // 12.5 back in the field
    EXPECT_EQ(f.box.text(), "12.5");
    f.box.selectText(0, 99);
    f.heard.clear();
    f.host.commands.clear();
    f.type("1.2.3");
    EXPECT_EQ(f.box.text(), "1.23");
    EXPECT_EQ(f.box.currentText(), "1.23");
    EXPECT_EQ(f.heard, (std::vector<std::string>{"edit 1", "edit 1.", "edit 1.2", "edit 1.23"}));
    // The refused edit was handled by the box: the dialog heard the other four.
    EXPECT_EQ(f.host.commands, (std::vector<std::string>(4, "210/5")));

    // Typing before the point: a fourteenth digit is refused, the caret
    // stays where it was.
    f.box.setText("");
    f.type("1234567890123");
    f.type("4");
    EXPECT_EQ(f.box.text(), "1234567890123");
    f.type(".5");
    EXPECT_EQ(f.box.text(), "1234567890123.5");
    f.box.storeValue();
    EXPECT_EQ(f.value, 1234567890123.5);
}

TEST_F(DoubleCombo, APastedTextThatDoesNotFitLeavesTheLastGoodText) {
    Fixture f;
    f.type("7.25");
    for (const std::string& pasted : {std::string(300, '1'), std::string("nan"), std::string("1e5"),
                                      std::string("0x1A"), std::string("-3")}) {
        f.box.selectText(0, 99);
        kit::clipboard().setText(pasted);
        kit::Application::instance()->postKeyForTesting('V', kit::mod::ctrl);
        settle();
        EXPECT_EQ(f.box.text(), "7.25") << pasted.substr(0, 10);
    }
    f.box.storeValue();
    EXPECT_EQ(f.value, 7.25);
    // An empty field is a good text and stores 0.
    f.box.selectText(0, 99);
    kit::Application::instance()->postKeyForTesting(kit::vk::del);
    settle();
    EXPECT_EQ(f.box.currentText(), "");
    f.box.storeValue();
    EXPECT_EQ(f.value, 0.0);
}

TEST_F(DoubleCombo, AListChoiceBecomesTheTextAndValuesShowInTheDefaultForm) {
    Fixture f;
    f.box.setSelection(0);
    kit::Application::instance()->postKeyForTesting(kit::vk::down);
    settle();
    EXPECT_EQ(f.heard, (std::vector<std::string>{"pick 2.5"}));
    f.box.storeValue();
    EXPECT_EQ(f.value, 2.5);

    struct Shown {
        double value;
        const char* text;
    };
    for (const Shown& s : {Shown{0.1, "0.1"}, Shown{1234567.0, "1.23457e+06"}, Shown{-2.0, "-2"},
                           Shown{1e-5, "1e-05"}, Shown{100000.0, "100000"}}) {
        f.value = s.value;
        f.box.showValue();
        EXPECT_EQ(f.box.text(), s.text);
        EXPECT_EQ(f.box.currentText(), s.text);
    }

    // A box with no number bound stores and shows nothing.
    HostDialog other;
    qDoubleComboBox unbound(other, 211);
    unbound.setText("5");
    unbound.showValue();
    unbound.storeValue();
    EXPECT_EQ(unbound.text(), "5");
    EXPECT_TRUE(unbound.isValidText("12.5"));
    EXPECT_FALSE(unbound.isValidText("1.2.3"));
}

TEST_F(DoubleCombo, StoredValuesReadAPointUnderACommaLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            comma = true;
            break;
        }
    if (!comma) std::setlocale(LC_ALL, saved.c_str());
    {
        Fixture f;
        f.type("12.5");
        f.box.storeValue();
        EXPECT_EQ(f.value, 12.5);
        f.value = 0.75;
        f.box.showValue();
        EXPECT_EQ(f.box.text(), "0.75");
    }
    std::setlocale(LC_ALL, saved.c_str());
    if (!comma) GTEST_SKIP() << "no German locale installed: checked in the C locale only";
}

}  // namespace
