// marrowtune-cli: the program's work without a screen.
int main() { return 0; }
