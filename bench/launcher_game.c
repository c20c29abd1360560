/* The game the start-up benchmark launches: it ends at once. */
int main(void) {
    return 0;
}
