// Finding and reading the numbers in a text stream: string values parsed
// into numbers, text data files read element by element.
//
// A number starts at a digit, or at "+", "-" or "." followed by a digit, or
// at "+" or "-" followed by "." and a digit (so "-.5" keeps its sign, as the
// run-time input reader reads it). Words that begin with a letter (letters
// and digits) are skipped whole, so "x2=3.5" yields 3.5 and not 2.
#pragma once

#include <iosfwd>

// Moves the stream to the first character of the next number and returns 1,
// or takes the rest of the text and returns 0. A word that begins with a
// letter is taken together with the one character that ends it, so "abc-5"
// yields 5: the minus sign ended the word.
int skipToNextNumber(std::istream& in);

// The same for the next digit; signs and points are single characters here.
int skipToNextDigit(std::istream& in);

// Takes the longest number token at the stream's position (digits, at most
// one decimal point before any exponent, at most one exponent letter e or E,
// a sign only first or right after the exponent letter) and converts it, in
// the "C" locale, into *out. A number beyond the double range reads as the
// largest double of its sign; one too small for it as the nearest subnormal
// or a zero of its sign. Returns 0 and leaves *out alone when no digit was
// taken. The stream's state is never made to fail by a number, so the next
// element can be read after this one.
int readNumber(std::istream& in, double* out);
