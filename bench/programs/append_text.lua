-- The append_text_*.lst programs in Lua: a table grown one element at a
-- time to the length given, v[i] = "abcdef" for each i from 1 on. Each
-- append_text_*.lua twin runs it with its own length.
local n = ...
local v = {}
local c = "abcdef"
local i = 1
while i <= n do
  v[i] = c
  i = i + 1
end
print(#v)
