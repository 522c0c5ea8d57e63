local n = 1000000
local v = {}
for k = 1, n do v[k] = 0 end
local i = 1
while i <= n do
  v[i] = i
  i = i + 1
end
i = 1
local s = 0
while i <= n do
  s = s + v[i]
  i = i + 1
end
print(s)
