// Control identifiers of the setup window TInstallForm, named after the
// controls. UI tests find the controls by these numbers (GetDlgItem on the
// window): keep them stable.
#pragma once

namespace tarni::installer::ids {

inline constexpr int bbSetupGISCore = 301;
inline constexpr int RbButton1 = 302;  // browse for another shell package
inline constexpr int eGISName = 303;
inline constexpr int lSelectAll = 304;
inline constexpr int bbSetupBase = 305;
inline constexpr int bbCancelSetupGISData = 306;
inline constexpr int bbSetupGPS = 307;

// The 22 city check boxes, in installer city list order.
inline constexpr int cbAstrakhan = 311;
inline constexpr int cbBarnaul = 312;
inline constexpr int cbBiisk = 313;
inline constexpr int cbEkaterinburg = 314;
inline constexpr int cbIrkutsk = 315;
inline constexpr int cbKazan = 316;
inline constexpr int cbKemerovo = 317;
inline constexpr int cbKrasnoyarsk = 318;
inline constexpr int cbKurgan = 319;
inline constexpr int cbNizhnevartovsk = 320;
inline constexpr int cbNNovgorod = 321;
inline constexpr int cbNovokuznetsk = 322;
inline constexpr int cbNovosibirsk = 323;
inline constexpr int cbOdessa = 324;
inline constexpr int cbOmsk = 325;
inline constexpr int cbPerm = 326;
inline constexpr int cbSamara = 327;
inline constexpr int cbToliati = 328;
inline constexpr int cbTomsk = 329;
inline constexpr int cbTyumen = 330;
inline constexpr int cbUfa = 331;
inline constexpr int cbChelyabinsk = 332;
inline constexpr int cbFirstCity = cbAstrakhan;
inline constexpr int cbLastCity = cbChelyabinsk;

// Labels and the group box (the two panels are painted by the window itself).
inline constexpr int Label1 = 341;
inline constexpr int Label2 = 342;
inline constexpr int Label3 = 343;
inline constexpr int gbAllCity = 344;

}  // namespace tarni::installer::ids
