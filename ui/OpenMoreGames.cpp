/*
 * The address is read from Links at each click.
 */
#include "ui/OpenMoreGames.h"

#include "services/Links.h"

void OpenMoreGames::OnClicked() { Links::Open(world(), Links::MoreGamesPage); }
