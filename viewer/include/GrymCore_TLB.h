// Declarations of the 2GIS map shell's automation interfaces (type library
// GrymCore) that the viewer calls.
//
// Only the identifiers and method positions below are the shell's contract.
// Every interface derives directly from IUnknown (none is dispatch-based);
// each method returns an HRESULT and hands results back through trailing
// out-parameters. Slots the viewer never calls are kept as Reserved* entries
// so that the called methods sit at their fixed positions in the table of
// functions. The names are ours; the shell's own names are not needed.
//
// Kept at namespace scope in a header: an interface seen only inside one
// translation unit with a single implementation may be devirtualised by the
// compiler into a call on the wrong object.
#pragma once

#include <oleauto.h>
#include <unknwn.h>

namespace grym {

// Shell application class, created at every connection.
inline constexpr CLSID CLSID_ShellApplication = {
    0x1FE40EA0, 0xBCD0, 0x4235, {0xB5, 0xF1, 0x72, 0x12, 0x3E, 0x3B, 0xA7, 0x24}};
// Shell application interface, asked for at creation.
inline constexpr IID IID_IShellApplication = {
    0x060EA9BC, 0x5E81, 0x49F0, {0xAD, 0x1E, 0x4C, 0xE9, 0xCB, 0x50, 0x22, 0xBF}};
// Coordinate converter, asked of the object behind the map's method 12.
inline constexpr IID IID_ICoordinateConverter = {
    0xE83B7E24, 0x40C7, 0x4845, {0xAF, 0x23, 0x52, 0xCB, 0x4D, 0x42, 0x3C, 0x49}};
// Point objects.
inline constexpr IID IID_IMapPoint = {0xED1C8860, 0x8165, 0x4DEA, {0xB2, 0xF5, 0xA2, 0x2A, 0x1A, 0x04, 0x7E, 0xCD}};

struct IBaseList;
struct IBaseEnumerator;
struct IBaseEntry;
struct IBaseView;
struct IPointFactory;
struct IMapContainer;
struct IMap;
struct IMapPoint;

// Point of the map: a geographic position or a map position. Five methods.
struct IMapPoint : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetFirst(double* value) = 0;   // method 1
  virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;               // method 2
  virtual HRESULT STDMETHODCALLTYPE GetSecond(double* value) = 0;  // method 3
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;               // method 4
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;               // method 5
};

// The shell's application object.
struct IShellApplication : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;                    // method 1
  virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;                    // method 2
  virtual HRESULT STDMETHODCALLTYPE GetBaseList(IBaseList** list) = 0;  // method 3
  virtual HRESULT STDMETHODCALLTYPE OpenBaseView(IBaseEntry* base, LONG a, LONG b,
                                                 IBaseView** view) = 0;  // method 4
};

// The list of installed city bases.
struct IBaseList : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IBaseEnumerator** enumerator) = 0;  // method 1
  virtual HRESULT STDMETHODCALLTYPE FindBase(BSTR name, IBaseEntry** base) = 0;       // method 2
};

// Walks the base list; S_FALSE means there are no more entries.
struct IBaseEnumerator : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(IBaseEntry** base) = 0;  // method 1
};

// One installed city base.
struct IBaseEntry : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;        // method 1
  virtual HRESULT STDMETHODCALLTYPE GetExtra(LONGLONG* value) = 0;  // method 2
  virtual HRESULT STDMETHODCALLTYPE GetDetail1(BSTR* text) = 0;     // method 3
  virtual HRESULT STDMETHODCALLTYPE GetDetail2(BSTR* text) = 0;     // method 4
};

// The shell's view of one base.
struct IBaseView : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;                                 // method 1
  virtual HRESULT STDMETHODCALLTYPE Activate(LONG value) = 0;                        // method 2
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;                                 // method 3
  virtual HRESULT STDMETHODCALLTYPE GetPointFactory(IPointFactory** factory) = 0;    // method 4
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;                                 // method 5
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;                                 // method 6
  virtual HRESULT STDMETHODCALLTYPE GetMapContainer(IMapContainer** container) = 0;  // method 7
};

// Makes geographic points.
struct IPointFactory : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;  // method 1
  virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;  // method 2
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;  // method 3
  virtual HRESULT STDMETHODCALLTYPE CreateGeoPoint(double longitude, double latitude,
                                                   IMapPoint** point) = 0;  // method 4
};

// Holds the view's map.
struct IMapContainer : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;         // method 1
  virtual HRESULT STDMETHODCALLTYPE GetMap(IMap** map) = 0;  // method 2
};

// The map of a base view.
struct IMap : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;          // method 1
  virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;          // method 2
  virtual HRESULT STDMETHODCALLTYPE Refresh(LONG value) = 0;  // method 3
  virtual HRESULT STDMETHODCALLTYPE MoveTo(IMapPoint* point, LONG scale, LONG a,
                                           LONG b) = 0;                         // method 4
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;                            // method 5
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;                            // method 6
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;                            // method 7
  virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;                            // method 8
  virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;                            // method 9
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;                           // method 10
  virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;                           // method 11
  virtual HRESULT STDMETHODCALLTYPE GetConverterSource(IUnknown** object) = 0;  // method 12
};

// Turns a geographic point into a map point.
struct ICoordinateConverter : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;  // method 1
  virtual HRESULT STDMETHODCALLTYPE GeoToMap(IMapPoint* geoPoint,
                                             IMapPoint** mapPoint) = 0;  // method 2
};

}  // namespace grym
