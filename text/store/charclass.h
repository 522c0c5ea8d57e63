// Character classes of the text editor, in the "C" locale whatever the
// environment: word characters are the ASCII letters and digits, '$', '_'
// and '%'; operator characters are & | ! + - * / = > < and the apostrophe.
// Bytes 128-255 are neither, and only 'a'..'z' fold to upper case.
//
// The editor asks its own two virtual slots; scanners take this interface,
// so they can serve the editor and run on a bare store in tests.
#pragma once

class qCharClasses {
public:
    virtual ~qCharClasses() = default;
    virtual int isWordChar(unsigned char c) const;
    virtual int isOperatorChar(unsigned char c) const;

    // The C-locale classes.
    static const qCharClasses& standard();
};

// 'a'..'z' lose 32; every other byte stays.
inline unsigned char foldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

bool isStandardWordChar(unsigned char c);
bool isStandardOperatorChar(unsigned char c);
