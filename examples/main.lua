-- Entry point of the demo script directory.
local util = require("util")
util.greet("harbour")
