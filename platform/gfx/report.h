// The video part of the start-up report.
#pragma once

#include <cstdio>

// Appends the display mode and the device's description to Report.txt;
// 0 when the report cannot be opened.
int WriteVideoReport(int bDetail);
// Direct3D only: the diagnostic block of the device (our stand-in for the
// system's diagnostic provider answers from the host).
void WriteDxDiagReport(FILE* f, int bDetail);
