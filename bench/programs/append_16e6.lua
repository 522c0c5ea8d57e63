-- append_16e6.lst in Lua (the loop is append.lua's).
local folder = arg[0]:match("^(.*)/") or "."
assert(loadfile(folder .. "/append.lua"))(16000000)
