local n, grow = 1000000, 990000
local a, b, c = "abcdefghij", "klmnopqrst", "x"
local i, t, u = 0, "", ""
while i < n do
  t = a .. b
  if i >= grow then
    u = u .. c
  end
  i = i + 1
end
print(#t, #u)
