-- append_text_1e6.lst in Lua (the loop is append_text.lua's).
local folder = arg[0]:match("^(.*)/") or "."
assert(loadfile(folder .. "/append_text.lua"))(1000000)
