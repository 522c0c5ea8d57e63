-- The append_*.lst programs in Lua: a table grown one element at a time to
-- the length given, v[i] = i for each i from 1 on. Each append_*.lua twin
-- runs it with its own length.
local n = ...
local v = {}
local i = 1
while i <= n do
  v[i] = i
  i = i + 1
end
print(#v)
