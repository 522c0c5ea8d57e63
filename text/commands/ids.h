// The application's command ids, listed once: the menus, the keys and the
// program bar send them; the frame, the program windows, the input-file
// editor and the documents carry them out. They sit in text/, the lowest
// part whose code acts on them, beside the program bar's button indexes.
#pragma once

namespace cmd {
constexpr int open = 8102;
constexpr int close = 8103;
constexpr int closeAll = 8104;
constexpr int newInputFile = 8121;
constexpr int openInputFile = 8122;
constexpr int saveInputFileAs = 8125;
constexpr int save = 8131;
constexpr int saveReportAs = 8133;
constexpr int saveDraftAs = 8134;
constexpr int print = 8136;
constexpr int printerSetup = 8137;
constexpr int exit = 8153;
constexpr int firstRecentFile = 8154;
constexpr int lastRecentFile = 8164;
constexpr int undo = 8201;
constexpr int redo = 8202;
constexpr int cut = 8203;
constexpr int copy = 8204;
constexpr int paste = 8205;
constexpr int pasteSpecial = 8206;
// The input-file editor's menu has Clear where the frame's has Paste Special.
constexpr int clear = 8206;
constexpr int deleteText = 8207;
constexpr int deleteLine = 8208;
constexpr int selectAll = 8209;
constexpr int clearDraft = 8210;
// Items of the Edit and Search menus that nothing sends yet; the editor
// enables them with its own.
constexpr int spare8211 = 8211;
constexpr int spare8212 = 8212;
constexpr int spare8213 = 8213;
constexpr int find = 8301;
constexpr int findAgain = 8302;
constexpr int replace = 8303;
constexpr int replaceAgain = 8304;
constexpr int goToTop = 8305;
constexpr int goToEnd = 8306;
constexpr int goToLine = 8307;
constexpr int goToPage = 8308;
constexpr int spare8309 = 8309;
constexpr int run = 8403;
constexpr int pause = 8406;
constexpr int stop = 8407;
constexpr int editorOptions = 8501;
constexpr int documentOptions = 8502;
constexpr int viewProgramBar = 8503;
constexpr int viewStatusBar = 8505;
constexpr int viewRuler = 8508;
constexpr int viewMargins = 8509;
constexpr int viewWholePage = 8510;
constexpr int viewSpecialCharacters = 8511;
constexpr int unitsInch = 8513;
constexpr int unitsCentimeters = 8514;
constexpr int cascade = 9501;
constexpr int tile = 9502;
constexpr int minimizeAll = 9503;
constexpr int arrangeIcons = 9504;
constexpr int helpContents = 9601;
constexpr int helpSearch = 9602;
constexpr int about = 9603;
}  // namespace cmd
