#pragma once

// Label codes of the OMA dictionary that the data sets interpret.
namespace OmaLabel {

inline constexpr int ANS = 1, CRC = 2, D = 3, DEF = 4, DEV = 5, DO = 6, ENDDEF = 7, HID = 8, INFO = 9, JOB = 10,
                     MESG = 11, MID = 12, MNAME = 13, MODEL = 14, MSL = 15, OMAV = 16, OPERID = 17, REM = 18,
                     REQ = 19, SN = 20, STATUS = 21, TIMEOUT = 22, TRCFMT = 23, VEN = 24, ZFMT = 25;
inline constexpr int A = 100, BEVC = 114, CIRC = 124, DBL = 131, FCRV = 147, FTYP = 158, HBOX = 167, R = 204,
                     SWIDTH = 233, VBOX = 233, Z = 234, ZA = 235, ZTILT = 236;
inline constexpr int DRILL = 237, DRILLE = 238, CIRC3D = 239;

// The Huvitz dialect's own labels (it keeps the codes of the labels they
// replace where it has one).
inline constexpr int P_R_CIR = 124, P_FPD = 1311, P_R_FC = 147, FTYPE = 158, P_R_3D_ANGLE = 236, P_L_CIR = 1241,
                     P_L_FC = 1471, P_L_3D_ANGLE = 2361, LAYOUT = 2362;

inline constexpr int DevTRC = 39;
inline constexpr int ReqAny = 400, ReqINI = 26;

} // namespace OmaLabel
