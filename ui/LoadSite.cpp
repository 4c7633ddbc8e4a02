/*
 * The address is read from Links at each call.
 */
#include "ui/LoadSite.h"

#include "services/Links.h"

void LoadSite::OpenURL() { Links::Open(world(), Links::PublisherWebSite); }
