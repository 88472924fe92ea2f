// The bulletins: plain and ANSI Top 5 lists for the BBS to show.
#pragma once

void WritePlainBulletin();
void WriteAnsiBulletin();
