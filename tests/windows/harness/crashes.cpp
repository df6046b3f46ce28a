// Dies of an access violation, as a broken test program would.
int main() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
