namespace placeholder_game {}
