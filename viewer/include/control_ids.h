// Control identifiers of the viewer's main window (GetDlgCtrlID). Tests that
// drive the window find its controls by these numbers: keep them stable.
#pragma once

namespace tarni::viewer {

enum ControlId : int {
  IDC_eLatitudeDegree = 101,
  IDC_eLatitudeMinute = 102,
  IDC_eLatitudeSecond = 103,
  IDC_eLatitudeMSecond = 104,
  IDC_eLongitudeDegree = 105,
  IDC_eLongitudeMinute = 106,
  IDC_eLongitudeSecond = 107,
  IDC_eLongitudeMSecond = 108,
  IDC_eLatVect = 109,
  IDC_eLongVect = 110,
  IDC_eCityName = 111,
  IDC_lSetuping = 112,
  IDC_bbFind = 113,
  IDC_bbFindGoogle = 114,
  IDC_cbLabelIs = 115,
  IDC_bbFindGoogleMap = 116,
  IDC_bbClose = 117,
  IDC_mInfo = 118,
  // The menu of the other map services, beside "GoogleMaps".
  IDC_bbMapMenu = 119,
  // Labels, frame and picture.
  IDC_Label1 = 200,
  IDC_Label2 = 201,
  IDC_Label3 = 202,
  IDC_Label4 = 203,
  IDC_Label5 = 204,
  IDC_Label6 = 205,
  IDC_Label7 = 206,
  IDC_Label8 = 207,
  IDC_Label9 = 208,
  IDC_Label10 = 209,
  IDC_Bevel1 = 210,
  IDC_Image1 = 211,
};

}  // namespace tarni::viewer
