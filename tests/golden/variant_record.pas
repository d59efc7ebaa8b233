TYPE
  TVar = RECORD
    Kind: Byte;
    CASE Tag: Byte OF
      0: (I: Integer);
      1: (R: Real; Ch: Char)
  END;