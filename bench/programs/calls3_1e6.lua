local function f(x, y, z)
  return x + y * z
end
local n, half = 1000000, 0.5
local i, s = 0, 0
while i < n do
  s = f(s, i, half)
  i = i + 1
end
print(s)
