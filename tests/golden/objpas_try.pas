procedure Run;
begin
  try
    Result := FCount * 2;
  except
    on E: EConvertError do
      Result := 0;
    on E: Exception do Result := -1;
    on EAbort do ;
  else
    raise;
  end;
  try
    Stream := TFileStream.Create(Name, fmOpenRead);
    try
      Load(Stream);
    finally
      Stream.Free;
    end;
  except
    raise EFileError.CreateFmt('Cannot read %s', [Name]) at CallerAddr;
  end;
  case Kind of
    1: try X; except on E: Exception do Y; end;
  end;
end;
