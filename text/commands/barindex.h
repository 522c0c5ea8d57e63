// The program bar's buttons by their index in its table. The editors and
// the program window switch buttons on and off, and latch the two-state
// ones, by these indexes.
#pragma once

namespace bar {
constexpr int open = 0;
constexpr int save = 1;
constexpr int print = 2;
constexpr int undo = 3;
constexpr int redo = 4;
constexpr int cut = 5;
constexpr int copy = 6;
constexpr int paste = 7;
constexpr int find = 8;
constexpr int findAgain = 9;
constexpr int replace = 10;
constexpr int replaceAgain = 11;
constexpr int run = 12;
constexpr int pause = 13;
constexpr int stop = 14;
constexpr int specialCharacters = 15;
constexpr int wholePage = 16;
constexpr int help = 17;
constexpr int count = 18;
}  // namespace bar
