// Diagnosis and errors: the debug log (off in this build), the start-up
// report "Report.txt", message boxes and the machine queries of the report.
// Texts are CP932.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/core/winconst.h"

// --- debug log -------------------------------------------------------------
void SetDebugLog(int bOn, const char* path);
int IsDebugLogOn();
int DebugLog(const char* text);
int DebugLogS(const char* text);
int DebugLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A debug line, then WM_CLOSE to the main window (also with the log off).
void DebugLogFatal(HWND hWnd, const char* format, ...) __attribute__((format(printf, 2, 3)));

// --- report ------------------------------------------------------------------
int CreateReport(const char* path);
int ReportF(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ReportLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ReportErrF(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WriteSystemReport();
// The report opened for appending (null when it cannot be opened); the
// caller closes it. The video part of the report writes through this.
FILE* OpenReportForAppend();

// --- message boxes -------------------------------------------------------------
int MesBox(const char* text, const char* caption, uint32_t type);
int ErrBox(const char* text);
int ErrBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));
int DebugBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void MemoryErrBox();

// The graphics layer's own box for full-screen DirectX. The hook answers
// false when it does not apply (devices not made, or windowed); then the
// host's message box is shown.
using DDMesBoxHook = bool (*)(const char* text, const char* caption, uint32_t type, int* pResult);
void SetDDMesBoxHook(DDMesBoxHook hook);

// --- machine queries -------------------------------------------------------------
struct CPUInfo {
    char szBrand[256];
    char szVendor[256];
    int32_t bMMX;
    int32_t bSSE;
    int32_t bSSE2;
    int32_t b3DNow;
    int32_t b3DNowExt;
    double dClock; // Hz
};

// Memory in bytes (64-bit: this machine may have more than 4 GB).
struct MemoryStatus {
    uint32_t dwLength;
    uint32_t dwMemoryLoad;
    uint64_t dwTotalPhys;
    uint64_t dwAvailPhys;
    uint64_t dwTotalPageFile;
    uint64_t dwAvailPageFile;
    uint64_t dwTotalVirtual;
    uint64_t dwAvailVirtual;
};

// name: at least 256 bytes (may be null). The host reports OS version 6.0.
void GetOSName(char* name, int* pMajor, int* pMinor);
int IsOSVersionOrLater(int major, int minor);
void GetMemoryStatus(MemoryStatus* status);
uint64_t GetRemainMemory();
uint32_t GetDiskFreeSpace(const char* path);
void GetCPUInfo(CPUInfo* info);
double MeasureCPUClock();
int GetDDIVersion();

// Pieces of the queries, exposed for tests.
struct OsVersionRecord {
    uint32_t platformId; // 0 Win32s, 1 the 9x family, 2 the NT family
    uint32_t major, minor, build;
    const char* servicePack;
    const char* hostName; // set: the name of this host's system, used as it is
};
void FormatOSName(const OsVersionRecord& v, char* name, size_t size, int* pMajor, int* pMinor);
int ParseDDIVersion(const char* text);
uint32_t CapDiskFree(uint64_t bytes);
