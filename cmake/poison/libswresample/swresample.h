#error "game code reaches this library only through platform/"
