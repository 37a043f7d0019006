-- Helpers of the demo script directory.
local util = {}
function util.greet(place) print("Welcome to the " .. place) end
return util
