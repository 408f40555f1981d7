// Control identifiers of the setup window TInstallForm (GetDlgCtrlID), named
// after the controls. Tests that drive the window find its controls by these
// numbers: keep them stable.
#pragma once

namespace tarni::installer {

enum ControlId : int {
  IDC_bbSetupGISCore = 301,
  IDC_RbButton1 = 302,  // browse for another shell package
  IDC_eGISName = 303,
  IDC_lSelectAll = 304,
  IDC_bbSetupBase = 305,
  IDC_bbCancelSetupGISData = 306,
  IDC_bbSetupGPS = 307,
  // The 22 city check boxes, in installer city list order.
  IDC_cbAstrakhan = 311,
  IDC_cbBarnaul = 312,
  IDC_cbBiisk = 313,
  IDC_cbEkaterinburg = 314,
  IDC_cbIrkutsk = 315,
  IDC_cbKazan = 316,
  IDC_cbKemerovo = 317,
  IDC_cbKrasnoyarsk = 318,
  IDC_cbKurgan = 319,
  IDC_cbNizhnevartovsk = 320,
  IDC_cbNNovgorod = 321,
  IDC_cbNovokuznetsk = 322,
  IDC_cbNovosibirsk = 323,
  IDC_cbOdessa = 324,
  IDC_cbOmsk = 325,
  IDC_cbPerm = 326,
  IDC_cbSamara = 327,
  IDC_cbToliati = 328,
  IDC_cbTomsk = 329,
  IDC_cbTyumen = 330,
  IDC_cbUfa = 331,
  IDC_cbChelyabinsk = 332,
  IDC_cbFirstCity = IDC_cbAstrakhan,
  IDC_cbLastCity = IDC_cbChelyabinsk,
  // Labels and the group box (the two panels are painted by the window itself).
  IDC_Label1 = 341,
  IDC_Label2 = 342,
  IDC_Label3 = 343,
  IDC_gbAllCity = 344,
};

}  // namespace tarni::installer
