// LEAVE: hands the caller back to the BBS with the line still up.
#pragma once

[[noreturn]] void Leave();
