#pragma once
// The script texts that the program runs in the map page. Every call into the
// page's JavaScript is built here.

#include "maproute.h"

#include <QString>

#include <utility>
#include <vector>

// SetLocation("<lat>","<lon>") with both numbers as "%f" writes them: six
// decimals and always a '.' as the decimal point.
QString SetLocationScript(double latitude, double longitude);

// The page's route functions. A route travels as [[lat,lon,speed,sample],...]
// with six decimals for degrees and one for speeds, whatever the locale.

// SetRoute(id,[...]): the playing recording's whole route; an empty one clears
// the route the page showed. Either way the page starts a new trail.
QString SetRouteScript(int routeId, const std::vector<RoutePoint>& route);

// AddNeighbourRoutes([[id,[...]],...]): routes of other recordings, drawn dim;
// with fitAll (AddNeighbourRoutes([...],1)) the view takes in every route
// drawn, as for a drive's recordings.
using NeighbourRoute = std::pair<int, const std::vector<RoutePoint>*>;
QString AddNeighbourRoutesScript(const std::vector<NeighbourRoute>& routes, bool fitAll = false);

// SetRouteSample(i): the route's marker moves to the sample shown.
QString SetRouteSampleScript(int sampleIndex);

// SetRouteUnit("km/h",factor): the legend's unit and the factor from logged
// speeds to it.
QString SetRouteUnitScript(const char* unit, double factor);

// SetNote("..."): a note over the map (what the recording lacks); an empty
// text takes it away. Any text travels safely: everything but letters, digits
// and spaces goes as a \uXXXX escape.
QString SetNoteScript(const QString& text);
// The drive of the playing recording, a line over the map's foot; empty hides it.
QString SetDriveNoteScript(const QString& text);

// SetOfflineText("..."): the words of the page's "Map offline" note, in the
// player's language; escaped as SetNote's.
QString SetOfflineTextScript(const QString& text);
