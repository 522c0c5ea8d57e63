-- append_text_2e6.lst in Lua (the loop is append_text.lua's).
local folder = arg[0]:match("^(.*)/") or "."
assert(loadfile(folder .. "/append_text.lua"))(2000000)
