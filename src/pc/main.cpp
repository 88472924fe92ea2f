// Stand-in until the PC's main() is written.
int main() { return 0; }
