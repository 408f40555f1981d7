// Control identifiers of the setup window TInstallForm. UI tests find the
// controls by these numbers (GetDlgItem on the window).
#pragma once

namespace tarni::installer::ids {

inline constexpr int bbSetupGISCore = 301;
inline constexpr int RbButton1 = 302;  // browse for another shell package
inline constexpr int eGISName = 303;
inline constexpr int lSelectAll = 304;
inline constexpr int bbSetupBase = 305;
inline constexpr int bbCancelSetupGISData = 306;
inline constexpr int bbSetupGPS = 307;

// The 22 city check boxes, in installer city list order: cbAstrakhan is 311,
// cbBarnaul 312, cbBiisk 313, cbEkaterinburg 314, cbIrkutsk 315, cbKazan 316,
// cbKemerovo 317, cbKrasnoyarsk 318, cbKurgan 319, cbNizhnevartovsk 320,
// cbNNovgorod 321, cbNovokuznetsk 322, cbNovosibirsk 323, cbOdessa 324,
// cbOmsk 325, cbPerm 326, cbSamara 327, cbToliati 328, cbTomsk 329,
// cbTyumen 330, cbUfa 331, cbChelyabinsk 332.
inline constexpr int cbFirstCity = 311;
inline constexpr int cbLastCity = 332;

// Labels and the group box (the two panels are painted by the window itself).
inline constexpr int Label1 = 341;
inline constexpr int Label2 = 342;
inline constexpr int Label3 = 343;
inline constexpr int gbAllCity = 344;

}  // namespace tarni::installer::ids
