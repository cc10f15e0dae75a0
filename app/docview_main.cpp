// docview on the virtual PC in this terminal. Not wired up yet.
int main() { return 0; }
