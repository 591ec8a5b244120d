float a = {1, 2;
/* open