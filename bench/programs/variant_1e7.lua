-- s = s + i * h while i <= n, 10^7 + 1 times.
local s, i, h, n = 0.0, 0.0, 0.5, 10000000
while i <= n do
  s = s + i * h
  i = i + 1
end
print(s)
