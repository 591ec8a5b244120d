/* The bare cost of a process: started and ended, linking nothing beyond the C library. */
int main(void)
{
   return 0;
}
